# Installation: the two libraries with their public headers, the resource module,
# the host modules and the command-line program, plus a CMake package so that a
# consumer can find_package(TqFields).
include(CMakePackageConfigHelpers)

install(TARGETS TqHost EXPORT TqFieldsTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS TqFdUi EXPORT TqFieldsTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS TqFieldRes TqFieldDialog LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(TARGETS tqfields RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tqfields)

install(EXPORT TqFieldsTargets NAMESPACE tq:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/TqFields)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/TqFieldsConfig.cmake.in
  ${PROJECT_BINARY_DIR}/TqFieldsConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/TqFields)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/TqFieldsConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/TqFieldsConfig.cmake ${PROJECT_BINARY_DIR}/TqFieldsConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/TqFields)
