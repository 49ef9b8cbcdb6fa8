# What the packaging checks share: running a step, the installed layout, and the
# consumers built against an installed tree (find_package and pkg-config alone).
# Included by the Check*.cmake scripts of this folder, in CMake's script mode.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/TqVersion.cmake)

# tq_run(<step> [OUTPUT <var>] [ENV <name=value>...] [DIR <folder>] COMMAND <command...>)
# Runs a command (in <folder>); a failure stops the check with the step's name and the output.
function(tq_run step)
  cmake_parse_arguments(ARG "" "OUTPUT;DIR" "ENV;COMMAND" ${ARGN})
  set(command ${ARG_COMMAND})
  if(ARG_ENV)
    set(command ${CMAKE_COMMAND} -E env ${ARG_ENV} ${ARG_COMMAND})
  endif()
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  execute_process(COMMAND ${command} WORKING_DIRECTORY ${ARG_DIR} RESULT_VARIABLE rc OUTPUT_VARIABLE out
                  ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${step} failed (${rc}):\n${out}")
  endif()
  if(ARG_OUTPUT)
    set(${ARG_OUTPUT} "${out}" PARENT_SCOPE)
  endif()
endfunction()

# tq_regex_escape(<var> <text>): the text as a regular expression that matches it.
function(tq_regex_escape var text)
  string(REGEX REPLACE "([][+.*()^$?|\\])" "\\\\\\1" escaped "${text}")
  set(${var} "${escaped}" PARENT_SCOPE)
endfunction()

# tq_expect(<text> MATCHES <regex> <what>): stops the check when the text does not match.
function(tq_expect text keyword regex what)
  if(NOT text MATCHES "${regex}")
    message(FATAL_ERROR "${what}: expected /${regex}/ in:\n${text}")
  endif()
endfunction()

# tq_check_library(<libdir> <name> <version>): lib<name>.so.MAJOR.MINOR.PATCH with
# the SONAME lib<name>.so.SOVERSION (0.MINOR while 0.x), its links, and no RUNPATH or RPATH.
function(tq_check_library libdir name version)
  string(REGEX MATCH "^([0-9]+)\\.([0-9]+)" ignored "${version}")
  tq_soversion(major ${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
  set(real ${libdir}/lib${name}.so.${version})
  if(NOT EXISTS ${real} OR IS_SYMLINK ${real})
    message(FATAL_ERROR "lib${name}.so.${version} is not installed in ${libdir}")
  endif()
  file(READ_SYMLINK ${libdir}/lib${name}.so.${major} target)
  if(NOT target STREQUAL "lib${name}.so.${version}")
    message(FATAL_ERROR "lib${name}.so.${major} points to '${target}'")
  endif()
  if(EXISTS ${libdir}/lib${name}.so OR IS_SYMLINK ${libdir}/lib${name}.so)
    file(READ_SYMLINK ${libdir}/lib${name}.so target)
    if(NOT target STREQUAL "lib${name}.so.${major}")
      message(FATAL_ERROR "lib${name}.so points to '${target}'")
    endif()
  endif()
  tq_run("readelf of lib${name}" OUTPUT dynamic COMMAND readelf -d ${real})
  tq_regex_escape(soname "lib${name}.so.${major}")
  tq_expect("${dynamic}" MATCHES "\\(SONAME\\)[^\n]*\\[${soname}\\]" "SONAME of lib${name}")
  tq_check_no_runpath(${real})
endfunction()

function(tq_check_no_runpath file)
  tq_run("readelf of ${file}" OUTPUT dynamic COMMAND readelf -d ${file})
  if(dynamic MATCHES "\\((RUNPATH|RPATH)\\)[^\n]*")
    message(FATAL_ERROR "${file} carries a search path: ${CMAKE_MATCH_0}")
  endif()
endfunction()

# tq_check_layout(<prefix> <libdir> <version> <testing: ON/OFF>): the installed tree.
function(tq_check_layout prefix libdir version testing)
  set(lib ${prefix}/${libdir})
  tq_check_library(${lib} TqHost ${version})
  tq_check_library(${lib} TqFdUi ${version})
  foreach(module TqFieldRes.dll TqField.bundle)
    if(NOT EXISTS ${lib}/tqfields/${module})
      message(FATAL_ERROR "${module} is not in the private module folder ${lib}/tqfields")
    endif()
    tq_check_no_runpath(${lib}/tqfields/${module})
  endforeach()
  foreach(file include/tqfdui/lifecycle/Version.h include/tqhost/base/Version.h ${libdir}/pkgconfig/tqfdui.pc
               ${libdir}/pkgconfig/tqhost.pc ${libdir}/cmake/TqFields/TqFieldsConfig.cmake
               share/tqfields/Support/TqFields.fdc bin/tqfields)
    if(NOT EXISTS ${prefix}/${file})
      message(FATAL_ERROR "${file} is not installed under ${prefix}")
    endif()
  endforeach()
  set(testing_files ${lib}/libTqHostTesting.so.${version} ${prefix}/include/tqhost/testing/HostTesting.h
                    ${lib}/pkgconfig/tqhost-testing.pc ${lib}/cmake/TqFields/TqFieldsTestingTargets.cmake)
  foreach(file ${testing_files})
    if(testing AND NOT EXISTS ${file})
      message(FATAL_ERROR "the testing face's ${file} is not installed")
    elseif(NOT testing AND EXISTS ${file})
      message(FATAL_ERROR "the testing face's ${file} is installed without being asked for")
    endif()
  endforeach()
  if(testing)
    tq_check_library(${lib} TqHostTesting ${version})
  endif()
endfunction()

# tq_check_headers(<prefix> <work>): every installed public header compiles on its
# own, with the warnings of this tree as errors: it includes only installed
# headers and all it needs; below C++20 it stops at once, saying so.
function(tq_check_headers prefix work)
  file(GLOB_RECURSE headers RELATIVE ${prefix}/include ${prefix}/include/tqfdui/*.h ${prefix}/include/tqhost/*.h)
  set(sources)
  foreach(header ${headers})
    string(MAKE_C_IDENTIFIER ${header} name)
    file(WRITE ${work}/src/${name}.cpp "#include <${header}>\n")
    list(APPEND sources src/${name}.cpp)
  endforeach()
  list(JOIN sources " " sources)
  file(WRITE ${work}/CMakeLists.txt "cmake_minimum_required(VERSION 3.25)
project(TqFieldsHeaders LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 20)
find_package(TqFields REQUIRED COMPONENTS Testing)
add_library(headers OBJECT ${sources})
target_link_libraries(headers PRIVATE tq::TqFdUi tq::TqHostTesting)
set_target_properties(headers PROPERTIES NO_SYSTEM_FROM_IMPORTED ON)
target_compile_options(headers PRIVATE -Wall -Wextra -Wpedantic -Werror)
")
  tq_run("headers configure" COMMAND ${CMAKE_COMMAND} -S ${work} -B ${work}/build -G Ninja -DCMAKE_CXX_COMPILER=${CXX}
         -DCMAKE_PREFIX_PATH=${prefix})
  tq_run("headers build (each installed header on its own)" COMMAND ${CMAKE_COMMAND} --build ${work}/build)

  # Below C++20 each header stops at its first line with the reason, before any
  # other error: the first diagnostic is the #error, and the only other one is the
  # missing header that ends the compilation there.
  foreach(header ${headers})
    string(MAKE_C_IDENTIFIER ${header} name)
    foreach(standard c++17 c++11)
      execute_process(COMMAND ${CXX} -std=${standard} -fsyntax-only -I${prefix}/include ${work}/src/${name}.cpp
                      RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
      string(REGEX MATCHALL "error:[^\n]*" errors "${out}")
      list(LENGTH errors count)
      list(GET errors 0 first)
      list(GET errors -1 last)
      if(rc EQUAL 0 OR NOT count EQUAL 2 OR NOT first MATCHES "#error .*need C\\+\\+20"
         OR NOT last MATCHES "stop-here-cxx20-is-needed" OR NOT out MATCHES "compilation terminated")
        message(FATAL_ERROR "<${header}> with -std=${standard} does not stop at once saying C++20 is needed:\n${out}")
      endif()
    endforeach()
  endforeach()
endfunction()

# tq_check_consumers(<prefix> <libdir> <work> [TESTING] [WITHOUT_DIALOG] [WITHOUT_PROGRAM]):
# builds the consumer project with find_package and the same consumer with
# pkg-config alone, against the tree under <prefix>, and runs both on its data.
# A tree unpacked elsewhere than its own prefix (a package) gets its prefix told
# to pkg-config. With TESTING, the testing face's consumer too; WITHOUT_DIALOG:
# the host's dialog module is not in the tree, and the consumers find it absent;
# WITHOUT_PROGRAM: tqfields is not in the tree.
function(tq_check_consumers prefix libdir work)
  cmake_parse_arguments(ARG "TESTING;WITHOUT_DIALOG;WITHOUT_PROGRAM" "" "" ${ARGN})
  set(testing ${ARG_TESTING})
  if(NOT testing)
    set(testing OFF)
  endif()
  set(lib ${prefix}/${libdir})
  set(data ${prefix}/share/tqfields)
  set(run_env LD_LIBRARY_PATH=${lib})
  set(consumer_args ${data})
  set(found "found the resource module.*found the field dialog module.*found field 1001 Date")
  if(ARG_WITHOUT_DIALOG)
    list(APPEND consumer_args --without-dialog)
    set(found "found the resource module.*did without the field dialog module.*found field 1001 Date")
  endif()

  set(build ${work}/consumer-cmake)
  tq_run("consumer configure (find_package)" COMMAND ${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${build} -G Ninja
         -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_BUILD_TYPE=Release
         -DTQ_WITH_TESTING=${testing})
  tq_run("consumer build (find_package)" COMMAND ${CMAKE_COMMAND} --build ${build})
  tq_run("consumer run (find_package)" OUTPUT out ENV ${run_env} COMMAND ${build}/consumer ${consumer_args})
  tq_expect("${out}" MATCHES "${found}" "consumer (find_package)")
  if(testing)
    tq_run("testing consumer run" OUTPUT out ENV ${run_env} COMMAND ${build}/testing_consumer)
    tq_expect("${out}" MATCHES "saw the message box" "testing consumer")
  endif()

  set(pkg_env PKG_CONFIG_PATH=${lib}/pkgconfig PKG_CONFIG_LIBDIR=${lib}/pkgconfig)
  set(pkg pkg-config --define-variable=prefix=${prefix})
  tq_run("pkg-config" OUTPUT flags ENV ${pkg_env} COMMAND ${pkg} --cflags --libs tqfdui)
  tq_expect("${flags}" MATCHES "-lTqFdUi.*-lTqHost" "pkg-config tqfdui")
  separate_arguments(flags UNIX_COMMAND "${flags}")
  tq_run("consumer build (pkg-config)" COMMAND ${CXX} -std=c++20 ${CONSUMER_DIR}/consumer.cpp ${flags}
         -o ${work}/consumer-pkgconfig)
  tq_run("consumer run (pkg-config)" OUTPUT out ENV ${run_env} COMMAND ${work}/consumer-pkgconfig ${consumer_args})
  tq_expect("${out}" MATCHES "${found}" "consumer (pkg-config)")
  if(testing)
    tq_run("pkg-config" OUTPUT flags ENV ${pkg_env} COMMAND ${pkg} --cflags --libs tqhost-testing)
    tq_expect("${flags}" MATCHES "-lTqHostTesting.*-lTqHost" "pkg-config tqhost-testing")
  endif()
  if(ARG_WITHOUT_PROGRAM)
    return()
  endif()

  # The installed program finds the installed library, its modules and its data.
  tq_run("tqfields info" OUTPUT out ENV ${run_env} COMMAND ${prefix}/bin/tqfields info)
  tq_regex_escape(lib_pattern "${lib}")
  tq_expect("${out}" MATCHES "resource module: +found \\(${lib_pattern}/tqfields/TqFieldRes\\.dll\\)" "tqfields info")
  tq_run("tqfields show" OUTPUT out ENV ${run_env} COMMAND ${prefix}/bin/tqfields show)
  tq_regex_escape(data_pattern "${data}")
  tq_expect("${out}" MATCHES "${data_pattern}/Support/TqFields\\.fdc" "tqfields show")
endfunction()
