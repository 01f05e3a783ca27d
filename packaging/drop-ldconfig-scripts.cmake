# Run by cpack once it has made the packages (CPACK_POST_BUILD_SCRIPTS).
#
# CPack gives a package with shared libraries below /usr/lib a postinst and a
# postrm that call ldconfig, and has no setting to leave them out. The
# package renews the linker's cache through its triggers file instead
# (activate-noawait ldconfig), as Debian's own library packages do, so the two
# scripts are taken out of each .deb again: only when they hold CPack's
# ldconfig call and nothing else, and a script that calls ldconfig in any
# other form stops the packaging, so that the call cannot come back unseen.
find_program(DPKG_DEB dpkg-deb REQUIRED)

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  set(tree "${package}.tree")
  file(REMOVE_RECURSE "${tree}")
  execute_process(COMMAND ${DPKG_DEB} --raw-extract "${package}" "${tree}"
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "dpkg-deb cannot take ${package} apart")
  endif()

  set(dropped FALSE)
  foreach(script postinst postrm)
    set(file "${tree}/DEBIAN/${script}")
    if(NOT EXISTS "${file}")
      continue()
    endif()
    file(READ "${file}" text)
    if(text MATCHES "^#!/bin/sh\n+set -e\n+if \\[ \"\\$1\" = \"[a-z]+\" \\]; then\n\tldconfig\nfi\n*$")
      file(REMOVE "${file}")
      set(dropped TRUE)
    elseif(text MATCHES "ldconfig")
      message(FATAL_ERROR "the ${script} of ${package} calls ldconfig in a form not known here:\n${text}")
    endif()
  endforeach()

  if(dropped)
    execute_process(COMMAND ${DPKG_DEB} --root-owner-group -Zgzip --build "${tree}" "${package}"
      OUTPUT_QUIET RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "dpkg-deb cannot build ${package} again")
    endif()
  endif()
  file(REMOVE_RECURSE "${tree}")
endforeach()
