# Asks an installed CMake version file whether it meets a request, as find_package
# does, and prints TRUE or FALSE.
# Run with: cmake -DVERSION_FILE=... -DPACKAGE_FIND_VERSION=... -DCMAKE_SIZEOF_VOID_P=8 -P VersionRequest.cmake
string(REPLACE "." ";" parts "${PACKAGE_FIND_VERSION}.0.0")
list(GET parts 0 PACKAGE_FIND_VERSION_MAJOR)
list(GET parts 1 PACKAGE_FIND_VERSION_MINOR)
list(GET parts 2 PACKAGE_FIND_VERSION_PATCH)
include(${VERSION_FILE})
if(PACKAGE_VERSION_COMPATIBLE AND NOT PACKAGE_VERSION_UNSUITABLE)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo TRUE)
else()
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo FALSE)
endif()
