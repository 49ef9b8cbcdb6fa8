# Builds the API reference as make docs does, into OUTPUT_DIR, and fails on any
# message of Doxygen (it runs quietly, so anything it prints is a warning).
# Run with -DSOURCE_DIR=<tree> -DDOXYGEN=<program> -DOUTPUT_DIR=<folder>.
file(REMOVE_RECURSE ${OUTPUT_DIR})
file(MAKE_DIRECTORY ${OUTPUT_DIR})
file(WRITE ${OUTPUT_DIR}/Doxyfile "@INCLUDE = ${SOURCE_DIR}/docs/api/Doxyfile\nOUTPUT_DIRECTORY = ${OUTPUT_DIR}\n")
execute_process(COMMAND ${DOXYGEN} ${OUTPUT_DIR}/Doxyfile WORKING_DIRECTORY ${SOURCE_DIR}
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE report)
if(NOT status EQUAL 0 OR NOT "${output}${report}" STREQUAL "")
  message(FATAL_ERROR "Doxygen failed or warned (status ${status}):\n${output}${report}")
endif()
foreach(page index.html classCTqFdUiFieldCatalog.html FormatParser_8h.html)
  if(NOT EXISTS ${OUTPUT_DIR}/html/${page})
    message(FATAL_ERROR "The reference lacks html/${page}")
  endif()
endforeach()
message(STATUS "The API reference: ${OUTPUT_DIR}/html/index.html")
