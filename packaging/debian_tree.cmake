# Run by CPack on the staged tree, before the .deb is made: what Debian asks of the files that
# `cmake --install` leaves as they are.
set(root ${CPACK_TEMPORARY_DIRECTORY})

# Manual pages are compressed (and a page installed both ways is kept once).
file(GLOB pages ${root}/usr/share/man/man*/*.[1-9])
foreach(page IN LISTS pages)
  if(EXISTS ${page}.gz)
    file(REMOVE ${page})
  else()
    execute_process(COMMAND gzip -9n ${page} COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()

# Lintian's overrides, each with its reason; a program without a manual page in this tree is named
# as such rather than hidden.
file(READ ${CPACK_ULVEX_LINTIAN_OVERRIDES} overrides)
file(GLOB programs RELATIVE ${root}/usr/bin ${root}/usr/bin/*)
foreach(program IN LISTS programs)
  if(NOT EXISTS ${root}/usr/share/man/man1/${program}.1.gz)
    string(APPEND overrides "# ${program}'s manual page is not in the source tree yet.\n"
                            "no-manual-page [usr/bin/${program}]\n")
  endif()
endforeach()
if(overrides MATCHES "(^|\n)[^#\n]")
  file(MAKE_DIRECTORY ${root}/usr/share/lintian/overrides)
  file(WRITE ${root}/usr/share/lintian/overrides/${CPACK_PACKAGE_NAME} "${overrides}")
endif()
