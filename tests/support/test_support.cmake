# Shared by the codec tests (tests/pellux, tests/codecs).

# The corpus of real files that other projects made, read in place; tests skip when it is absent.
set(ULVEX_CORPUS_DIR ${CMAKE_SOURCE_DIR}/../shared/corpus)

# A libFuzzer target run by ctest for a bounded time. New inputs go to a scratch folder in the
# build tree; the corpus folder (read only) seeds it when present.
function(ulvex_add_fuzz_test target seeds)
  target_compile_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
  set_target_properties(${target} PROPERTIES AUTOMOC OFF)
  set(found ${CMAKE_CURRENT_BINARY_DIR}/${target}-found)
  file(MAKE_DIRECTORY ${found})
  set(arguments ${found})
  if(IS_DIRECTORY ${ULVEX_CORPUS_DIR}/${seeds})
    list(APPEND arguments ${ULVEX_CORPUS_DIR}/${seeds})
  endif()
  add_test(NAME fuzz.${target}
    COMMAND ${target} -seed=1 -max_total_time=20 -rss_limit_mb=2048 -timeout=10
            -artifact_prefix=${CMAKE_CURRENT_BINARY_DIR}/${target}- ${arguments})
  set_tests_properties(fuzz.${target} PROPERTIES TIMEOUT 120)
endfunction()
