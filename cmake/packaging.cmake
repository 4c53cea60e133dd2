# Installing and packaging: the two programs, their manual pages (docs/) and the documents,
# in the layout of a Debian system; CPack builds a .deb and a .tar.gz from the same rules,
# so `cmake --install` gives the tree that both packages hold.
include(GNUInstallDirs)
set(KIN_CONTACT "The kin converters authors <kin@example.org>")

foreach(program kinmake kinexpt)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    # A stripped program (CPack strips them) also loses the compiler's notes in .comment and
    # .note, as the programs of a Debian package do.
    if(CMAKE_STRIP)
      install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\"
                  COMMAND_ERROR_IS_FATAL ANY)
endif()")
    endif()
  endif()
endforeach()

# The documents: usr/share/doc/kin holds the README, the example, a Debian copyright file
# that carries the licence of LICENSE (so the licence is not installed twice) and the
# changelog, compressed as Debian wants it.
set(KIN_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/${PROJECT_NAME})
set(KIN_PACKAGING_DIR ${PROJECT_BINARY_DIR}/packaging)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)

# The copyright file in Debian's machine-readable format: the holders come from LICENSE's
# copyright line, the licence text from the lines after it, each indented by one blank and
# an empty line written as " .".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
if(NOT license MATCHES "(^|\n)Copyright \\(c\\) ([^\n]+)\n(.*[^ \t\r\n].*)")
  message(FATAL_ERROR "LICENSE has no line 'Copyright (c) <year> <holders>' followed by the licence")
endif()
set(KIN_COPYRIGHT_HOLDERS "${CMAKE_MATCH_2}")
string(STRIP "${CMAKE_MATCH_3}" license_text)
foreach(round 1 2)  # the second round handles a second empty line in a row
  string(REGEX REPLACE "\n[ \t]*\n" "\n.\n" license_text "${license_text}")
endforeach()
string(REPLACE "\n" "\n " KIN_LICENSE_TEXT " ${license_text}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/copyright.in ${KIN_PACKAGING_DIR}/copyright @ONLY)

# The changelog entry of this version, dated SOURCE_DATE_EPOCH when it is set, else the time
# of the commit checked out when the build is configured, so a rebuild of one commit gives
# the same file.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE git_status ERROR_QUIET)
    if(git_status EQUAL 0 AND commit_time MATCHES "^[0-9]+$")
      set(ENV{SOURCE_DATE_EPOCH} ${commit_time})
      set(kin_commit_time_set TRUE)
    endif()
  endif()
endif()
string(TIMESTAMP KIN_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
if(kin_commit_time_set)
  unset(ENV{SOURCE_DATE_EPOCH})
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/changelog.in ${KIN_PACKAGING_DIR}/changelog @ONLY)

find_program(KIN_GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${KIN_PACKAGING_DIR}/changelog.gz
                   COMMAND ${KIN_GZIP} -9nc ${KIN_PACKAGING_DIR}/changelog > ${KIN_PACKAGING_DIR}/changelog.gz
                   DEPENDS ${KIN_PACKAGING_DIR}/changelog
                   COMMENT "Compressing the changelog"
                   VERBATIM)
add_custom_target(package_documents ALL DEPENDS ${KIN_PACKAGING_DIR}/changelog.gz)

install(FILES ${PROJECT_SOURCE_DIR}/README.md ${KIN_PACKAGING_DIR}/copyright
              ${KIN_PACKAGING_DIR}/changelog.gz
        DESTINATION ${KIN_DOC_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/examples/family.ged DESTINATION ${KIN_DOC_DIR}/examples)
install(FILES ${PROJECT_SOURCE_DIR}/cmake/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME kin)

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "The kin converters authors")
set(CPACK_PACKAGE_CONTACT "${KIN_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_INSTALL_DIRECTORY ${PROJECT_NAME})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The long description; CPack puts the summary line in front of it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "kinmake converts a GEDCOM file into a KIN file with one record text file for
each individual and family that carries notes; kinexpt converts a KIN file
back into GEDCOM for PAF or BROSKEEP, with marriage note files. Fields that
GEDCOM has no tag for travel as marked note lines, so a round trip keeps them.")
# The package's dependencies come from the programs' shared libraries; a machine without
# dpkg-shlibdeps falls back to the C and C++ runtime libraries.
find_program(KIN_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(KIN_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6")
endif()

include(CPack)
