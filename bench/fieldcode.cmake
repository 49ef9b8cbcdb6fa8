# Splitting and composing a large field code, against a plain scan for the markers.
tq_add_bench(bench_fieldcode SOURCES ${CMAKE_CURRENT_LIST_DIR}/fieldcode_split.cpp LIBS TqFdUi TqHost TqHostTesting)
