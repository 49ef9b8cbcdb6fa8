# Field codes at size: splitting and composing a large code against a plain scan
# for the markers, the host's inline-code path, the round trip and the editor's
# commit (through the terminal editor's set-up of the interface).
tq_add_bench(bench_fieldcode SOURCES ${CMAKE_CURRENT_LIST_DIR}/fieldcode_split.cpp
             LIBS tqfields_edit TqFdUi TqHost TqHostTesting)
