# Installation (`cmake --install`), the Debian package (`cpack -G DEB`) and their tests.
#
# Layout under the prefix: bin/kavix, share/man/man1/kavix.1.gz, and in share/doc/kavix/ the
# README and the example node (examples/, with its run script). The package installs under /usr.

include(GNUInstallDirs)

# `cpack` packages what the build made, as `cmake --install` does, instead of building every
# target (the tests too) first; building the program builds its compressed manual page as well.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

# The version is the program's own version text, read from the header that defines it, so the
# package and `kavix --version` always agree.
set(KAVIX_VERSION_HEADER ${CMAKE_SOURCE_DIR}/records/version.h)
file(STRINGS ${KAVIX_VERSION_HEADER} kavix_version_line REGEX "KavixVersion\\[\\] = \"[^\"]+\"")
if(NOT kavix_version_line MATCHES "KavixVersion\\[\\] = \"([^\"]+)\"")
  message(FATAL_ERROR "No KavixVersion text in ${KAVIX_VERSION_HEADER}")
endif()
set(KAVIX_VERSION ${CMAKE_MATCH_1})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KAVIX_VERSION_HEADER})

install(TARGETS kavix RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The manual page goes in compressed, as man-db and Debian expect (-n: no name or time stamp in
# the archive, so the same page gives the same bytes).
set(KAVIX_MANUAL_SOURCE ${CMAKE_SOURCE_DIR}/doc/kavix.1)
set(KAVIX_MANUAL_GZ ${CMAKE_BINARY_DIR}/kavix.1.gz)
add_custom_command(OUTPUT ${KAVIX_MANUAL_GZ}
  COMMAND sh -c "gzip -9n -c \"$0\" > \"$1\"" ${KAVIX_MANUAL_SOURCE} ${KAVIX_MANUAL_GZ}
  DEPENDS ${KAVIX_MANUAL_SOURCE}
  COMMENT "Compressing the manual page"
  VERBATIM)
add_custom_target(kavix_manual ALL DEPENDS ${KAVIX_MANUAL_GZ})
add_dependencies(kavix kavix_manual)
install(FILES ${KAVIX_MANUAL_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/doc/manual.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The manual's pictures of the monthly page, beside it so that its links work where it is installed.
install(FILES ${CMAKE_SOURCE_DIR}/doc/monthly-page-en.png ${CMAKE_SOURCE_DIR}/doc/monthly-page-es.png
              ${CMAKE_SOURCE_DIR}/doc/monthly-page-phone.png DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/examples/FD.LOG ${CMAKE_SOURCE_DIR}/examples/KAVIX.SYS
              ${CMAKE_SOURCE_DIR}/examples/KAVIX.CFG ${CMAKE_SOURCE_DIR}/examples/KAVIX.INF
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
install(PROGRAMS ${CMAKE_SOURCE_DIR}/examples/run-example.sh DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

# The Debian package.
set(KAVIX_PACKAGE_MAINTAINER "The Kavix developers <kavix@localhost>"
    CACHE STRING "Maintainer field of the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kavix)
set(CPACK_PACKAGE_VERSION ${KAVIX_VERSION})
set(CPACK_PACKAGE_VENDOR "The Kavix developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "cost accountant for a FidoNet node that runs FrontDoor")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${KAVIX_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "cost accountant for a FidoNet node that runs FrontDoor\n"
    "Kavix reads the FrontDoor mailer's log, follows every call session, prices each\n"
    "outgoing call from the sysop's tariffs and destination list, and writes a costs\n"
    "report, call lists and history files. It runs in full-screen menus in any\n"
    "terminal, or unattended from cron (kavix /A). Its files are those of the MS-DOS\n"
    "program, CP437 texts with CR LF line ends.")
string(REPLACE ";" "" CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CPACK_DEBIAN_PACKAGE_DESCRIPTION}")
# Printing goes through lp or lpr when a report is sent to PRN or LPT1.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups-client | lpr")
# The shared libraries the program links (the C and C++ run-times, ncursesw) are found by
# dpkg-shlibdeps (package dpkg-dev); without it they are declared here.
find_program(KAVIX_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(KAVIX_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6, libncursesw6, libtinfo6")
endif()
include(CPack)

if(KAVIX_TESTS)
  # The manual page renders without a warning; the install layout, and the package built,
  # unpacked and run.
  foreach(name manual_page install_layout debian_package)
    add_test(NAME packaging_${name} COMMAND bash ${CMAKE_SOURCE_DIR}/tests/packaging/${name}.sh)
    # Status 77: a tool the script needs is missing (it says which); ctest reports it as skipped.
    set_tests_properties(packaging_${name} PROPERTIES TIMEOUT 600 SKIP_RETURN_CODE 77 ENVIRONMENT
      "KAVIX_BINARY=$<TARGET_FILE:kavix>;KAVIX_BUILD_DIR=${CMAKE_BINARY_DIR};KAVIX_SOURCE_DIR=${CMAKE_SOURCE_DIR};KAVIX_VERSION=${KAVIX_VERSION}")
  endforeach()
  # Both build the package from this build tree; one at a time.
  set_tests_properties(packaging_install_layout packaging_debian_package PROPERTIES RESOURCE_LOCK kavix_package)
endif()
