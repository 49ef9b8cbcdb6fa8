# Small helpers shared by the CMake files of this tree.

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
    TQ_BUILD_BIN_DIR="${PROJECT_BINARY_DIR}/bin"
    TQ_SOURCE_ROOT="${PROJECT_SOURCE_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT 600)
  if(TQ_SANITIZE)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT
      "ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:abort_on_error=1:detect_stack_use_after_return=1;UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1")
  endif()
endfunction()
