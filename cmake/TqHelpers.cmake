# Small helpers shared by the CMake files of this tree.

# The private folder of loadable modules (the resource module TqFieldRes.dll and
# the host's modules such as TqField.bundle): <libdir>/tqfields, in the build tree
# (lib/tqfields) as installed. The host looks for modules there.
set(TQ_MODULE_FOLDER tqfields)
set(TQ_MODULE_OUTPUT_DIR ${PROJECT_BINARY_DIR}/lib/${TQ_MODULE_FOLDER})

# tq_add_test(<name> SOURCES <files...> [LIBS <targets...>] [DATA <folder>])
# One GoogleTest executable per component, registered with CTest. Under the
# sanitizer build every test runs with leak detection and halts on the first report.
function(tq_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} TqHostTesting GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    TQ_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
    TQ_BUILD_LIB_DIR="${PROJECT_BINARY_DIR}/lib"
    TQ_BUILD_MODULE_DIR="${TQ_MODULE_OUTPUT_DIR}"
    TQ_BUILD_BIN_DIR="${PROJECT_BINARY_DIR}/bin"
    TQ_SOURCE_ROOT="${PROJECT_SOURCE_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT 600)
  if(TQ_SANITIZE)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT
      "ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:abort_on_error=1:detect_stack_use_after_return=1;UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1")
  endif()
endfunction()

# tq_versioned_library(<target> <header> <PREFIX> [<source>])
# Gives a shared library the project's version and the SONAME of TQ_SOVERSION
# (libX.so.SOVERSION, with libX.so -> libX.so.SOVERSION -> libX.so.VERSION), once
# the version macros of its public header (<PREFIX>_VERSION_MAJOR ... _STRING)
# are found to say the same as the project. The source that answers the version
# query is compiled with <PREFIX>_VERSION_FULL, the build's whole version
# (TQ_VERSION_FULL); only that source is compiled again when it changes.
function(tq_versioned_library target header prefix)
  set(source ${ARGV3})
  file(STRINGS ${header} lines REGEX "^#define ${prefix}_VERSION_(MAJOR|MINOR|PATCH|STRING) ")
  set(parts)
  foreach(part MAJOR MINOR PATCH)
    string(REGEX MATCH "#define ${prefix}_VERSION_${part} ([0-9]+)" ignored "${lines}")
    list(APPEND parts "${CMAKE_MATCH_1}")
  endforeach()
  list(JOIN parts . numbers)
  string(REGEX MATCH "#define ${prefix}_VERSION_STRING \"([^\"]*)\"" ignored "${lines}")
  if(NOT numbers STREQUAL PROJECT_VERSION OR NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "${header} gives the version ${numbers} (\"${CMAKE_MATCH_1}\"); the project is ${PROJECT_VERSION}")
  endif()
  set_target_properties(${target} PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${TQ_SOVERSION})
  if(source)
    set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES
      COMPILE_DEFINITIONS "${prefix}_VERSION_FULL=\"${TQ_VERSION_FULL}\"")
  endif()
endfunction()
