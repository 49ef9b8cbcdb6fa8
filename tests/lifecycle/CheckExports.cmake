# Checks the dynamic symbol table of the field support library: the entry points
# are exported under their plain names, the interface is exported, and nothing
# internal is (no helper, no standard-library instantiation).
# Run with: cmake -DLIBRARY=<path> -P CheckExports.cmake
execute_process(COMMAND nm -D --defined-only -C ${LIBRARY} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()

# Exported under their plain, undecorated names.
set(plain tqrxEntryPoint DllMain)
# Members of the interface, as nm prints them: hiding helpers must not hide these.
set(required
  "TqFieldItem::TqFieldItem(wchar_t const*)"
  "TqFieldItem::clone() const"
  "TqFieldItemArray::insertAt(int, TqFieldItem const*)"
  "TqOCFdFieldEditorController::setFieldTokens(NSArray*)"
  "TqOCFdFieldEditorController::fieldTokens()"
  "typeinfo for TqOCFdFieldEditorController"
  "vtable for TqOCFdFieldEditorController")
# Internal names: regular expressions over the symbol's name (std_internal: the
# name without its parameter list, whose types may well be standard ones).
set(std_internal "^(typeinfo( name)? for |vtable for |guard variable for )?(std::|__gnu_cxx::)")
set(internal
  "anonymous namespace"
  "^(ModuleManager|theModuleManager|TqDbInitialize|TqDbShutDown|TqFdUiInvokeFieldDialogImp)(::|\\(|$)"
  "^TqOCFdFieldEditorController::(shownTokens|tokenOfSender|contentField|actions)\\("
  "^TqFieldItem::text\\("
  "^TqFieldItem::TqFieldItem\\(wchar_t const\\*, unsigned long\\)"
  "^newTextItem\\(")

foreach(name ${plain})
  if(NOT symbols MATCHES " T ${name}\n")
    message(FATAL_ERROR "${name} is not exported under its plain name")
  endif()
endforeach()
foreach(name ${required})
  string(FIND "${symbols}" " ${name}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "part of the interface not exported: ${name}")
  endif()
endforeach()
string(REPLACE "\n" ";" lines "${symbols}")
foreach(line ${lines})
  string(REGEX REPLACE "^[0-9a-f]+ [A-Za-z] " "" name "${line}")
  string(REGEX REPLACE "\\(.*$" "" bare "${name}")
  if(bare MATCHES "${std_internal}")
    message(FATAL_ERROR "internal symbol exported: ${line}")
  endif()
  foreach(pattern ${internal})
    if(name MATCHES "${pattern}")
      message(FATAL_ERROR "internal symbol exported: ${line}")
    endif()
  endforeach()
endforeach()
message(STATUS "exports of ${LIBRARY} are as intended")
