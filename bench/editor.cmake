# The field editor through the toolkit's user actions: a key's cost and start-up, 10,000 sub-fields against 100.
tq_add_bench(bench_editor SOURCES ${CMAKE_CURRENT_LIST_DIR}/EditorBench.cpp LIBS tqfields_edit TqFdUi TqHost TqHostTesting)
