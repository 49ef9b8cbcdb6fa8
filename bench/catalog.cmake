# Catalog loading against the XML parser's own speed on the same file, with the
# document loads of pugixml and libxml2 as further yardsticks when they are
# installed (benchmark-only dependencies, looked for here alone), and the
# memory of whole loading processes.
tq_add_bench(bench_catalog SOURCES ${CMAKE_CURRENT_LIST_DIR}/CatalogLoadBench.cpp
             LIBS TqFdUi TqHost EXPAT::EXPAT)
find_package(pugixml QUIET)
if(pugixml_FOUND)
  target_link_libraries(bench_catalog PRIVATE pugixml::pugixml)
  target_compile_definitions(bench_catalog PRIVATE TQ_BENCH_PUGIXML)
endif()
find_package(LibXml2 QUIET)
if(LibXml2_FOUND)
  target_link_libraries(bench_catalog PRIVATE LibXml2::LibXml2)
  target_compile_definitions(bench_catalog PRIVATE TQ_BENCH_LIBXML2)
endif()

tq_add_bench(bench_catalog_memory SOURCES ${CMAKE_CURRENT_LIST_DIR}/CatalogMemoryBench.cpp LIBS EXPAT::EXPAT)
target_compile_definitions(bench_catalog_memory PRIVATE TQ_TQFIELDS="$<TARGET_FILE:tqfields>")
add_dependencies(bench_catalog_memory tqfields)
