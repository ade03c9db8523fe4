# How the tests are declared; included once by tests/CMakeLists.txt (and by the thread-sanitizer
# build, which builds only the tests of the threaded code).

# The corpus of real files that other projects made, read in place; tests skip when it is absent.
set(ULVEX_CORPUS_DIR ${CMAKE_SOURCE_DIR}/../shared/corpus)

# One GoogleTest program: ulvex_add_test(name PREFIX prefix SOURCES ... [LIBRARIES ...] [OWN_MAIN]
# [TIMEOUT seconds] [ENVIRONMENT VAR=value]). Its cases are listed in ctest one by one as
# "prefix.Suite.Case" and may use every helper of tests/support. They run headless
# (QT_QPA_PLATFORM=offscreen) unless ENVIRONMENT sets a variable of its own: gtest_discover_tests
# passes a property's value on as one word, so one variable is all it can carry.
function(ulvex_add_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "OWN_MAIN" "PREFIX;TIMEOUT;ENVIRONMENT" "SOURCES;LIBRARIES")
  add_executable(${name} ${arg_SOURCES})
  if(arg_OWN_MAIN)
    set(gtest GTest::gtest)
  else()
    set(gtest GTest::gtest_main)
  endif()
  target_link_libraries(${name} PRIVATE ${arg_LIBRARIES} ulvex_test_support ${gtest})
  if(NOT arg_ENVIRONMENT)
    set(arg_ENVIRONMENT QT_QPA_PLATFORM=offscreen)
  endif()
  set(properties ENVIRONMENT ${arg_ENVIRONMENT})
  if(arg_TIMEOUT)
    list(APPEND properties TIMEOUT ${arg_TIMEOUT})
  endif()
  gtest_discover_tests(${name} TEST_PREFIX "${arg_PREFIX}." DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()

# A libFuzzer target run by ctest for a bounded time. New inputs go to a scratch folder in the
# build tree; the corpus folder (read only) seeds it when present.
function(ulvex_add_fuzz_test target seeds)
  target_compile_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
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
