# Builds the consumer project with this tree as a subdirectory (add_subdirectory)
# instead of an installed package: it links the same target names, and the
# library finds its modules in the subproject's build tree.
# Run with: cmake -DSOURCE_DIR=<tree> -DCONSUMER_DIR=... -DWORK_DIR=... -DCXX=... -P CheckSubdirectory.cmake
include(${CMAKE_CURRENT_LIST_DIR}/PackageChecks.cmake)

file(REMOVE_RECURSE ${WORK_DIR})
# Without optimisation: the check is about the build's structure, not its speed.
tq_run("consumer configure (add_subdirectory)" COMMAND ${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${WORK_DIR} -G Ninja
       -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_BUILD_TYPE=Debug -DTQ_SOURCE_DIR=${SOURCE_DIR})
tq_run("consumer build (add_subdirectory)" COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR} --target consumer)
tq_run("consumer run (add_subdirectory)" OUTPUT out COMMAND ${WORK_DIR}/consumer ${SOURCE_DIR}/data)
tq_expect("${out}" MATCHES "found the resource module.*found the field dialog module.*found field 1001 Date"
          "consumer (add_subdirectory)")
file(REMOVE_RECURSE ${WORK_DIR})
message(STATUS "${out}")
