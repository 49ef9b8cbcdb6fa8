# Catalog loading against the XML parser's own speed on the same file.
tq_add_bench(bench_catalog SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/CatalogLoadBench.cpp
             LIBS TqFdUi TqHost EXPAT::EXPAT)
