# Checks the dynamic symbol table of the field support library: the entry points
# are exported under their plain names, and nothing internal is exported.
# Run with: cmake -DLIBRARY=<path> -P CheckExports.cmake
execute_process(COMMAND nm -D --defined-only -C ${LIBRARY} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
foreach(plain tqrxEntryPoint DllMain)
  if(NOT symbols MATCHES " T ${plain}\n")
    message(FATAL_ERROR "${plain} is not exported under its plain name")
  endif()
endforeach()
string(REPLACE "\n" ";" lines "${symbols}")
# A symbol of the standard library is one whose own name is in std:: (an exported
# function may still take a standard type, such as a string view, as an argument).
foreach(line ${lines})
  if(line MATCHES "^[0-9a-fA-F]+ [A-Za-z] (std::|__gnu_cxx::)"
     OR line MATCHES " (ModuleManager|theModuleManager|TqDbInitialize|TqDbShutDown|TqFdUiInvokeFieldDialogImp|\\(anonymous namespace\\))")
    message(FATAL_ERROR "internal symbol exported: ${line}")
  endif()
endforeach()
message(STATUS "exports of ${LIBRARY} are as intended")
