# Installs the build tree into a scratch prefix as `make install PREFIX=...` does
# and checks what a user gets: the layout (versioned libraries without search
# paths, the modules in their private folder, the testing face only when asked
# for), the consumer built with find_package and with pkg-config alone, the
# installed program, every installed header compiled on its own (and stopping
# at once below C++20), and the versions the CMake version file takes.
# Run with: cmake -DBUILD_DIR=... -DCONSUMER_DIR=... -DWORK_DIR=... -DLIBDIR=... -DVERSION=... -DCXX=...
#           -P CheckPackage.cmake
include(${CMAKE_CURRENT_LIST_DIR}/PackageChecks.cmake)

set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
tq_run("install" COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
tq_check_layout(${prefix} ${LIBDIR} ${VERSION} OFF)
tq_check_consumers(${prefix} ${LIBDIR} ${WORK_DIR}/plain)

# The testing face, installed as the component of its own.
tq_run("install of the testing face" COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
       --component testing)
tq_check_layout(${prefix} ${LIBDIR} ${VERSION} ON)
tq_check_consumers(${prefix} ${LIBDIR} ${WORK_DIR}/testing TESTING)
tq_check_headers(${prefix} ${WORK_DIR}/headers)

# The CMake version file takes a request of the installed minor version (while
# 0.x) and nothing else: "<request> <compatible?>" for this version MAJOR.MINOR.PATCH.
string(REGEX MATCH "^([0-9]+)\\.([0-9]+)\\.([0-9]+)" ignored "${VERSION}")
set(major ${CMAKE_MATCH_1})
set(minor ${CMAKE_MATCH_2})
math(EXPR next_minor "${minor} + 1")
math(EXPR next_major "${major} + 1")
set(requests "${major}.${minor} TRUE" "${VERSION} TRUE" "${major}.${next_minor} FALSE" "${next_major}.0 FALSE")
if(minor GREATER 0)
  math(EXPR previous_minor "${minor} - 1")
  list(APPEND requests "${major}.${previous_minor} FALSE")
endif()
if(NOT major EQUAL 0)
  list(APPEND requests "${major}.0 TRUE")
endif()
foreach(request ${requests})
  separate_arguments(request)
  list(GET request 0 wanted)
  list(GET request 1 expected)
  execute_process(COMMAND ${CMAKE_COMMAND} -DPACKAGE_FIND_VERSION=${wanted} -DCMAKE_SIZEOF_VOID_P=8
                  -DVERSION_FILE=${prefix}/${LIBDIR}/cmake/TqFields/TqFieldsConfigVersion.cmake
                  -P ${CMAKE_CURRENT_LIST_DIR}/VersionRequest.cmake OUTPUT_VARIABLE compatible)
  string(STRIP "${compatible}" compatible)
  if(NOT compatible STREQUAL expected)
    message(FATAL_ERROR "find_package(TqFields ${wanted}) against ${VERSION}: compatible is '${compatible}', "
                        "expected ${expected}")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK_DIR})
message(STATUS "the installed tree serves find_package, pkg-config and the program")
