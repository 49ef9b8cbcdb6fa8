# Installs the build tree into a scratch prefix as `make install PREFIX=...` does
# and checks what a user gets: the layout (versioned libraries without search
# paths, the modules in their private folder, the testing face only when asked
# for), the consumer built with find_package and with pkg-config alone, the
# installed program, and every installed header compiled on its own.
# Run with: cmake -DBUILD_DIR=... -DCONSUMER_DIR=... -DWORK_DIR=... -DLIBDIR=... -DVERSION=... -DCXX=...
#           -P CheckPackage.cmake
include(${CMAKE_CURRENT_LIST_DIR}/PackageChecks.cmake)

set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
tq_run("install" COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
tq_check_layout(${prefix} ${LIBDIR} ${VERSION} OFF)
tq_check_consumers(${prefix} ${LIBDIR} ${WORK_DIR}/plain OFF)

# The testing face, installed as the component of its own.
tq_run("install of the testing face" COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
       --component testing)
tq_check_layout(${prefix} ${LIBDIR} ${VERSION} ON)
tq_check_consumers(${prefix} ${LIBDIR} ${WORK_DIR}/testing ON)
tq_check_headers(${prefix} ${WORK_DIR}/headers)
file(REMOVE_RECURSE ${WORK_DIR})
message(STATUS "the installed tree serves find_package, pkg-config and the program")
