# Installation, in components (cmake --install <build> [--component <name>]):
#   libtqhost   libTqHost.so.SOVERSION, the stand-in host
#   libtqfdui   libTqFdUi.so.SOVERSION and its resource module TqFieldRes.dll
#               in <libdir>/tqfields
#   dialog      the host's field dialog module TqField.bundle in <libdir>/tqfields,
#               which uses the plug-in
#   data        the bundled catalog, <datadir>/tqfields/Support/TqFields.fdc
#   dev         the public headers, the libX.so links, the CMake package
#               (find_package(TqFields)) and the pkg-config files tqfdui.pc, tqhost.pc
#   tools       tqfields with its documentation
#   testing     the host's testing face, libTqHostTesting with its headers, CMake
#               targets (component Testing) and tqhost-testing.pc; left out of a
#               full installation, installed only when asked for by name
# SOVERSION is the minor version's while the version is 0.x (0.1), the major
# version's from 1.0 on (cmake/TqVersion.cmake). The Debian packages (debian/)
# split the same files along these lines.
# The libraries and modules carry no RUNPATH: installed, they are found by the
# system's loader (the modules through the host); only the program carries one,
# and only when the libraries go to a folder the loader does not search.
include(CMakePackageConfigHelpers)

set(TQ_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/TqFields)

install(TARGETS TqHost EXPORT TqFieldsTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT libtqhost NAMELINK_COMPONENT dev
  FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev)
install(TARGETS TqFdUi EXPORT TqFieldsTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT libtqfdui NAMELINK_COMPONENT dev
  FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev)
install(TARGETS TqFieldRes LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/${TQ_MODULE_FOLDER} COMPONENT libtqfdui)
install(TARGETS TqFieldDialog LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/${TQ_MODULE_FOLDER} COMPONENT dialog)
install(TARGETS tqfields RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tools)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tqfields COMPONENT data)
install(TARGETS TqHostTesting EXPORT TqFieldsTestingTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT testing EXCLUDE_FROM_ALL
  FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT testing EXCLUDE_FROM_ALL)

foreach(target TqHost TqFdUi TqHostTesting TqFieldRes TqFieldDialog)
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "")
endforeach()
list(FIND CMAKE_PLATFORM_IMPLICIT_LINK_DIRECTORIES ${CMAKE_INSTALL_FULL_LIBDIR} tq_libdir_is_searched)
if(tq_libdir_is_searched EQUAL -1)
  set_target_properties(tqfields PROPERTIES INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
else()
  set_target_properties(tqfields PROPERTIES INSTALL_RPATH "")
endif()

# The CMake package: tq::TqFdUi and tq::TqHost, and tq::TqHostTesting with the
# component Testing when that was installed.
install(EXPORT TqFieldsTargets NAMESPACE tq:: DESTINATION ${TQ_CMAKE_PACKAGE_DIR} COMPONENT dev)
install(EXPORT TqFieldsTestingTargets NAMESPACE tq:: DESTINATION ${TQ_CMAKE_PACKAGE_DIR}
  COMPONENT testing EXCLUDE_FROM_ALL)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/TqFieldsConfig.cmake.in
  ${PROJECT_BINARY_DIR}/TqFieldsConfig.cmake
  INSTALL_DESTINATION ${TQ_CMAKE_PACKAGE_DIR})
# A request is met by the versions that keep its interface: while 0.x, those of
# its minor version (0.1.3 meets 0.1, 0.2.0 does not), from 1.0 on those of its
# major version, as the SONAME goes.
if(PROJECT_VERSION_MAJOR EQUAL 0)
  set(tq_compatibility SameMinorVersion)
else()
  set(tq_compatibility SameMajorVersion)
endif()
write_basic_package_version_file(${PROJECT_BINARY_DIR}/TqFieldsConfigVersion.cmake
  COMPATIBILITY ${tq_compatibility})
install(FILES ${PROJECT_BINARY_DIR}/TqFieldsConfig.cmake ${PROJECT_BINARY_DIR}/TqFieldsConfigVersion.cmake
  DESTINATION ${TQ_CMAKE_PACKAGE_DIR} COMPONENT dev)

# pkg-config files, written when they are installed so that they name the
# prefix they are installed under (cmake --install --prefix, or a package's /usr).
function(tq_install_pkgconfig name component)
  install(CODE "
    set(prefix \"\${CMAKE_INSTALL_PREFIX}\")
    set(libdir \"${CMAKE_INSTALL_LIBDIR}\")
    set(includedir \"${CMAKE_INSTALL_INCLUDEDIR}\")
    set(version \"${TQ_VERSION_FULL}\")
    set(destination \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig/${name}.pc\")
    message(STATUS \"Installing: \${destination}\")
    configure_file(\"${PROJECT_SOURCE_DIR}/cmake/${name}.pc.in\" \"\${destination}\" @ONLY)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${destination}\")"
    COMPONENT ${component} ${ARGN})
endfunction()
tq_install_pkgconfig(tqhost dev)
tq_install_pkgconfig(tqfdui dev)
tq_install_pkgconfig(tqhost-testing testing EXCLUDE_FROM_ALL)
