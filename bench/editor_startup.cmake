# tqfields edit as a user starts it: the whole process on a pseudo-terminal, 10,000 sub-fields against 100.
tq_add_bench(bench_editor_startup SOURCES ${CMAKE_CURRENT_LIST_DIR}/EditorStartupBench.cpp LIBS util)
add_dependencies(bench_editor_startup tqfields)
