# Every catalog lookup against the walk over the catalog's lists, from 25,000 to 400,000 fields.
tq_add_bench(bench_lookups SOURCES ${CMAKE_CURRENT_LIST_DIR}/CatalogLookupBench.cpp LIBS TqFdUi TqHost)
# The walks are internal to the library; the benchmark reads their private header.
target_include_directories(bench_lookups PRIVATE ${PROJECT_SOURCE_DIR}/src)
