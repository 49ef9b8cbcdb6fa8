# tqfields lint against the catalog's load, in time and in peak memory, as processes of the built program.
tq_add_bench(bench_lint SOURCES ${CMAKE_CURRENT_LIST_DIR}/LintBench.cpp)
target_compile_definitions(bench_lint PRIVATE TQ_TQFIELDS="$<TARGET_FILE:tqfields>")
add_dependencies(bench_lint tqfields)
