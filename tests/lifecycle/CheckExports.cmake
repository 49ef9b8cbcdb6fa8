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
foreach(line ${lines})
  # The symbol's own name, without its parameter list (whose types may well be std ones).
  string(REGEX REPLACE "^[0-9a-f]+ [A-Za-z] " "" name "${line}")
  string(REGEX REPLACE "\\(.*$" "" name "${name}")
  if(name MATCHES "^(typeinfo( name)? for |vtable for |guard variable for )?(std::|__gnu_cxx::)"
     OR name MATCHES "anonymous namespace"
     OR name MATCHES "^(ModuleManager|theModuleManager|TqDbInitialize|TqDbShutDown|TqFdUiInvokeFieldDialogImp)(::|$)")
    message(FATAL_ERROR "internal symbol exported: ${line}")
  endif()
endforeach()
message(STATUS "exports of ${LIBRARY} are as intended")
