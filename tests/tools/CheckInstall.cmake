# The installed tqfields: its man page, its bash completion and its data stand
# in the usual places under the prefix, and the program, run from there, finds
# its data beside itself and carries no path of the source tree.
# Run with -DBUILD_DIR=<build> -DSOURCE_DIR=<tree> -DWORK_DIR=<scratch folder>.
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}
  RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${errors}")
endif()
include(GNUInstallDirs)
foreach(file ${CMAKE_INSTALL_BINDIR}/tqfields ${CMAKE_INSTALL_MANDIR}/man1/tqfields.1
             ${CMAKE_INSTALL_DATADIR}/bash-completion/completions/tqfields
             ${CMAKE_INSTALL_DATADIR}/tqfields/Support/TqFields.fdc
             ${CMAKE_INSTALL_DATADIR}/tqfields/Support/TqFields.rng)
  if(NOT EXISTS ${WORK_DIR}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
execute_process(COMMAND ${WORK_DIR}/${CMAKE_INSTALL_BINDIR}/tqfields show
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(FIND "${out}" "Field catalog ${WORK_DIR}/${CMAKE_INSTALL_DATADIR}/tqfields/Support/TqFields.fdc" found)
if(NOT status EQUAL 0 OR found EQUAL -1)
  message(FATAL_ERROR "the installed program does not show its own data:\n${out}${err}")
endif()
file(STRINGS ${WORK_DIR}/${CMAKE_INSTALL_BINDIR}/tqfields texts)
foreach(text IN LISTS texts)
  string(FIND "${text}" "${SOURCE_DIR}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the installed program names the source tree: ${text}")
  endif()
endforeach()
