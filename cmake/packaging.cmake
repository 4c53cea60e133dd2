# Installing and packaging: the two programs, their manual pages (docs/) and the documents,
# in the layout of a Debian system; CPack builds a .deb and a .tar.gz from the same rules.
include(GNUInstallDirs)

foreach(program kinmake kinexpt)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

set(KIN_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/${PROJECT_NAME})
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${KIN_DOC_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/examples/family.ged DESTINATION ${KIN_DOC_DIR}/examples)

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "The kin converters authors")
set(CPACK_PACKAGE_CONTACT "The kin converters authors <kin@example.org>")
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
