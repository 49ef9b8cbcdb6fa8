# Checks what the plug-in takes from the host: every symbol that the plug-in
# library imports and the host library defines must be a name of the host's
# public interface, declared in its headers (host/include/tqhost). A plug-in
# that reaches into the host past those headers (a helper of the host's own, a
# private table, an internal namespace) could not be linked against another host.
# Run with: cmake -DPLUGIN=<libTqFdUi> -DHOST=<libTqHost> -DHEADERS=<host/include> -P CheckImports.cmake
cmake_policy(VERSION 3.25)
execute_process(COMMAND nm -D --undefined-only ${PLUGIN} OUTPUT_VARIABLE imported RESULT_VARIABLE rc1)
execute_process(COMMAND nm -D --undefined-only -C ${PLUGIN} OUTPUT_VARIABLE imported_names RESULT_VARIABLE rc3)
execute_process(COMMAND nm -D --defined-only ${HOST} OUTPUT_VARIABLE defined RESULT_VARIABLE rc2)
if(NOT rc1 EQUAL 0 OR NOT rc2 EQUAL 0 OR NOT rc3 EQUAL 0)
  message(FATAL_ERROR "nm failed on ${PLUGIN} or ${HOST}")
endif()

# The host's public headers, as one text of identifiers.
file(GLOB_RECURSE headers ${HEADERS}/tqhost/*.h)
set(interface "")
foreach(header ${headers})
  file(READ ${header} text)
  string(APPEND interface "\n${text}")
endforeach()

# The host's defined symbols, by mangled name.
string(REGEX MATCHALL "[^ \n]+\n" defined_names "${defined}")
set(host_symbols "")
foreach(entry ${defined_names})
  string(STRIP "${entry}" name)
  string(REGEX REPLACE "@.*$" "" name "${name}")
  list(APPEND host_symbols "${name}")
endforeach()

# Both listings hold the same symbols in the same order, mangled and readable.
string(REPLACE ";" "," imported "${imported}")
string(REPLACE ";" "," imported_names "${imported_names}")
string(REPLACE "\n" ";" lines "${imported}")
string(REPLACE "\n" ";" readable "${imported_names}")
set(from_host 0)
set(outside "")
set(index -1)
foreach(line ${lines})
  math(EXPR index "${index} + 1")
  string(REGEX REPLACE "^ *U " "" mangled "${line}")
  string(REGEX REPLACE "@.*$" "" mangled "${mangled}")
  if(mangled STREQUAL "" OR NOT mangled IN_LIST host_symbols)
    continue()  # the system's (the C and C++ runtimes)
  endif()
  math(EXPR from_host "${from_host} + 1")
  list(GET readable ${index} name)
  string(REGEX REPLACE "^ *U " "" name "${name}")
  string(REGEX REPLACE "@.*$" "" name "${name}")
  # The entity's qualified name: without "typeinfo for" and the like, without
  # its parameters and template arguments.
  string(REGEX REPLACE "^(typeinfo name for |typeinfo for |vtable for |VTT for |guard variable for )" "" bare "${name}")
  string(REGEX REPLACE "\\(.*$" "" bare "${bare}")
  string(REGEX REPLACE "\\[abi:[^]]*\\]" "" bare "${bare}")
  string(REGEX REPLACE "<[^<>]*>" "" bare "${bare}")
  string(REGEX REPLACE "<[^<>]*>" "" bare "${bare}")
  string(REPLACE "::" ";" parts "${bare}")
  foreach(part ${parts})
    string(STRIP "${part}" part)
    if(part MATCHES "^operator" OR part MATCHES "^~")
      continue()
    endif()
    if(NOT interface MATCHES "[^A-Za-z0-9_]${part}[^A-Za-z0-9_]")
      list(APPEND outside "${name}")
      break()
    endif()
  endforeach()
endforeach()

if(from_host EQUAL 0)
  message(FATAL_ERROR "${PLUGIN} imports nothing from ${HOST}: the check would see no use of the host")
endif()
if(outside)
  list(JOIN outside "\n  " shown)
  message(FATAL_ERROR "${PLUGIN} imports host symbols outside the host's public headers:\n  ${shown}")
endif()
message(STATUS "${PLUGIN} imports ${from_host} host symbols, all of the public interface")
