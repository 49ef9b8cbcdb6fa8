# Debian packages of the installed components (cpack -G DEB; `make package`
# builds them with the distribution's hardening flags):
#   libtqhost0               <- libtqhost
#   libtqfdui0               <- libtqfdui (with the modules in <libdir>/tqfields)
#   libtqfields-dev          <- dev
#   tqfields                 <- tools
#   libtqhost-testing-dev    <- testing
# Each carries its copyright and Debian changelog in /usr/share/doc/<package>.
set(TQ_DEB_RELEASE 1)
set(TQ_DEB_MAINTAINER "TqFields maintainers <maintainers@tqfields.example.org>")
# The date of the release, for the Debian changelog (kept fixed so that
# packages built twice are the same).
set(TQ_DEB_RELEASE_DATE "Thu, 24 Dec 2026 12:00:00 +0000")

set(TQ_DEB_COMPONENTS libtqhost libtqfdui dev tools testing)
set(TQ_DEB_PACKAGE_libtqhost libtqhost${PROJECT_VERSION_MAJOR})
set(TQ_DEB_PACKAGE_libtqfdui libtqfdui${PROJECT_VERSION_MAJOR})
set(TQ_DEB_PACKAGE_dev libtqfields-dev)
set(TQ_DEB_PACKAGE_tools tqfields)
set(TQ_DEB_PACKAGE_testing libtqhost-testing-dev)

# The copyright file in Debian's format, with the licence text of LICENSE (its
# body, after the title and the copyright line; blank lines written as " .").
file(READ ${PROJECT_SOURCE_DIR}/LICENSE TQ_DEB_LICENSE_TEXT)
string(REGEX REPLACE "^[^\n]*\n\n[^\n]*\n\n" "" TQ_DEB_LICENSE_TEXT "${TQ_DEB_LICENSE_TEXT}")
string(REGEX REPLACE "\n+$" "" TQ_DEB_LICENSE_TEXT "${TQ_DEB_LICENSE_TEXT}")
string(REPLACE "\n\n" "\n.\n" TQ_DEB_LICENSE_TEXT "${TQ_DEB_LICENSE_TEXT}")
string(REPLACE "\n" "\n " TQ_DEB_LICENSE_TEXT " ${TQ_DEB_LICENSE_TEXT}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/copyright.Debian.in ${PROJECT_BINARY_DIR}/debian/copyright @ONLY)

# The Debian changelog, compressed as Debian wants it (no name, no time stamp).
find_program(TQ_GZIP gzip)
configure_file(${PROJECT_SOURCE_DIR}/cmake/changelog.Debian.in ${PROJECT_BINARY_DIR}/debian/changelog.Debian @ONLY)
if(TQ_GZIP)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/debian/changelog.Debian.gz
    COMMAND ${TQ_GZIP} -9nc ${PROJECT_BINARY_DIR}/debian/changelog.Debian > ${PROJECT_BINARY_DIR}/debian/changelog.Debian.gz
    DEPENDS ${PROJECT_BINARY_DIR}/debian/changelog.Debian VERBATIM)
  add_custom_target(TqDebianChangelog ALL DEPENDS ${PROJECT_BINARY_DIR}/debian/changelog.Debian.gz)
endif()
foreach(component ${TQ_DEB_COMPONENTS})
  set(doc ${CMAKE_INSTALL_DATADIR}/doc/${TQ_DEB_PACKAGE_${component}})
  install(FILES ${PROJECT_BINARY_DIR}/debian/copyright DESTINATION ${doc}
    COMPONENT ${component} EXCLUDE_FROM_ALL)
  if(TQ_GZIP)
    install(FILES ${PROJECT_BINARY_DIR}/debian/changelog.Debian.gz DESTINATION ${doc}
      COMPONENT ${component} EXCLUDE_FROM_ALL)
  endif()
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tqfields)
set(CPACK_PACKAGE_VENDOR "the project's maintainers")
set(CPACK_PACKAGE_CONTACT "${TQ_DEB_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${TQ_DEB_COMPONENTS})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${TQ_DEB_RELEASE})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TQ_DEB_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Our own libraries, which one package takes from another, are found in the
# build tree; the packages name each other through the components' dependencies.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/lib)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
# Before 1.0 any release may change the interface: a package needs the very version.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY "=")

set(CPACK_DEBIAN_LIBTQHOST_PACKAGE_SECTION libs)
set(CPACK_COMPONENT_LIBTQHOST_DESCRIPTION "stand-in CAD host: runtime library
The stand-in host that the field support library is loaded into: its runtime
(services, modules, system variables, resources, message boxes), the drawing
database with fields and their codes, the XML tree and the widget toolkit.")

set(CPACK_DEBIAN_LIBTQFDUI_PACKAGE_SECTION libs)
set(CPACK_COMPONENT_LIBTQFDUI_DEPENDS libtqhost)
set(CPACK_COMPONENT_LIBTQFDUI_DESCRIPTION "field support library of the CAD host: runtime library
The plug-in that gives the host its fields: it reads the field catalog,
answers lookups, formats and units queries, models field codes and drives
the field editor. With it come its resource module and the host's field
dialog module, in a private folder of the library directory.")

set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEV_DEPENDS libtqfdui libtqhost)
set(CPACK_COMPONENT_DEV_DESCRIPTION "field support library of the CAD host: development files
Headers of the field support library (<tqfdui/...>) and of the stand-in
host (<tqhost/...>), the CMake package TqFields with the targets tq::TqFdUi
and tq::TqHost, and the pkg-config files tqfdui and tqhost.")

set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION utils)
set(CPACK_COMPONENT_TOOLS_DEPENDS libtqfdui libtqhost)
set(CPACK_COMPONENT_TOOLS_DESCRIPTION "inspector of field catalogs
tqfields loads the field support library the way the host does and shows
what it finds: the bundled catalog, every record of a catalog file, what the
loader would refuse or skip, field codes, formats, precisions and units.")

set(CPACK_DEBIAN_TESTING_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_TESTING_DEPENDS libtqhost dev)
set(CPACK_COMPONENT_TESTING_DESCRIPTION "stand-in CAD host: testing face
For tests that run against the stand-in host: scripts and observes its
message boxes, system variables, modules, services, database objects,
toolkit objects and field dialogs (library, headers, the CMake component
Testing with tq::TqHostTesting, and the pkg-config file tqhost-testing).")

# The packages with shared libraries tell the system's loader cache to update.
file(WRITE ${PROJECT_BINARY_DIR}/debian/triggers "activate-noawait ldconfig\n")
foreach(component ${TQ_DEB_COMPONENTS})
  string(TOUPPER ${component} upper)
  set(CPACK_DEBIAN_${upper}_PACKAGE_NAME ${TQ_DEB_PACKAGE_${component}})
  if(component MATCHES "^(libtqhost|libtqfdui|testing)$")
    set(CPACK_DEBIAN_${upper}_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/debian/triggers)
  endif()
endforeach()

# In the packages, manual pages go compressed as the system's own are.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/TqCompressManPages.cmake)

include(CPack)

# The check of the packages (tests/packaging/CheckDebian.cmake) with this
# build's settings, for the tests and for `make package`:
#   cmake [-DOUTPUT_DIR=<keep the packages here>] -P <build>/check-packages.cmake
option(TQ_EXPECT_HARDENING "The Debian packages must show the distribution's hardening (make package)" OFF)
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/check-packages.cmake CONTENT [[
set(BUILD_DIR "@PROJECT_BINARY_DIR@")
set(WORK_DIR "@PROJECT_BINARY_DIR@/debian-check")
set(CONSUMER_DIR "@PROJECT_SOURCE_DIR@/tests/packaging/consumer")
set(CXX "@CMAKE_CXX_COMPILER@")
set(LIBDIR "@CMAKE_INSTALL_LIBDIR@")
set(VERSION "@PROJECT_VERSION@")
set(HARDENING @TQ_EXPECT_HARDENING@)
include("@PROJECT_SOURCE_DIR@/tests/packaging/CheckDebian.cmake")
]] @ONLY)
