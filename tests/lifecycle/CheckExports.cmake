# Checks the dynamic symbol table of one of the tree's libraries: its plain
# entry points are exported under their undecorated names, its interface is
# exported, and nothing internal is (no helper, no standard-library instantiation,
# and for the host nothing of its testing face).
# Run with: cmake -DLIBRARY=<path> -P CheckExports.cmake
execute_process(COMMAND nm -D --defined-only -C ${LIBRARY} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()

# Internal names: regular expressions over the symbol's name (std_internal: the
# name without its parameter list, whose types may well be standard ones).
set(std_internal "^(typeinfo( name)? for |vtable for |guard variable for )?(std::|__gnu_cxx::)")
set(internal "anonymous namespace")

get_filename_component(file ${LIBRARY} NAME)
if(file MATCHES "^libTqFdUi\\.")
  # Exported under their plain, undecorated names.
  set(plain tqrxEntryPoint DllMain TqFdUiGetVersion)
  # Members of the interface, as nm prints them: hiding helpers must not hide these.
  set(required
    "TqFieldItem::TqFieldItem(wchar_t const*)"
    "TqFieldItem::clone() const"
    "TqFieldItemArray::insertAt(int, TqFieldItem const*)"
    "TqOCFdFieldEditorController::setFieldTokens(NSArray*)"
    "TqOCFdFieldEditorController::fieldTokens()"
    "typeinfo for TqOCFdFieldEditorController"
    "vtable for TqOCFdFieldEditorController")
  list(APPEND internal
    "^(ModuleManager|theModuleManager|TqDbInitialize|TqDbShutDown|TqFdUiInvokeFieldDialogImp)(::|\\(|$)"
    "^TqOCFdFieldEditorController::(shownTokens|tokenOfSender|contentField|actions)\\("
    "^TqFieldItem::text\\("
    "^TqFieldItem::TqFieldItem\\(wchar_t const\\*, unsigned long\\)"
    "^newTextItem\\(")
elseif(file MATCHES "^libTqHost\\.")
  # The private interface of the host's own satellites, and the version query.
  set(plain tqhostPrivateInterface TqHostGetVersion)
  set(required "TqUtResource::loadDll(wchar_t const*, int, int)" "typeinfo for NSObject")
  # The testing face is a library of its own; the host's state stays inside.
  list(APPEND internal "^TqHostTesting::" "^TqToolkitTesting::" "^TqHost::" "^TqToolkit::" "^TqDbObjectAccess::")
elseif(file MATCHES "^libTqHostTesting\\.")
  set(plain)
  set(required "TqHostTesting::reset()" "TqToolkitTesting::toolkitCounters()")
  # It uses the host; it does not export it again.
  list(APPEND internal "^tqhostPrivateInterface$" "^TqHost::" "^TqToolkit::" "^NSObject::")
else()
  message(FATAL_ERROR "no export rules for ${file}")
endif()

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
