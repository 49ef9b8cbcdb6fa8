# Catalog loading: in process, the library's load against the host's parse of
# the same file; as whole processes, `tqfields stats` against programs that
# only parse the file, with expat, and with pugixml and libxml2 as further
# yardsticks when they are installed (benchmark-only dependencies, looked for
# here alone), in time and in peak memory.
tq_add_bench(bench_catalog SOURCES ${CMAKE_CURRENT_LIST_DIR}/CatalogLoadBench.cpp LIBS TqFdUi TqHost)

# The programs that only parse a file, the yardsticks of the whole process:
# one per parser, each linking that parser alone. They are no benchmarks of
# their own (make bench runs the bench_* programs), so their names differ.
function(tq_add_parse_yardstick parser define lib)
  add_executable(parse_${parser} ${CMAKE_CURRENT_LIST_DIR}/ParseYardstick.cpp)
  target_link_libraries(parse_${parser} PRIVATE ${lib})
  target_compile_definitions(parse_${parser} PRIVATE ${define})
endfunction()
tq_add_parse_yardstick(expat TQ_YARDSTICK_EXPAT EXPAT::EXPAT)

# The whole `tqfields stats` process against those programs.
tq_add_bench(bench_catalog_process SOURCES ${CMAKE_CURRENT_LIST_DIR}/CatalogProcessBench.cpp)
target_compile_definitions(bench_catalog_process PRIVATE TQ_TQFIELDS="$<TARGET_FILE:tqfields>"
                                                         TQ_PARSE_EXPAT="$<TARGET_FILE:parse_expat>")
add_dependencies(bench_catalog_process tqfields parse_expat)
find_package(pugixml QUIET)
if(pugixml_FOUND)
  tq_add_parse_yardstick(pugixml TQ_YARDSTICK_PUGIXML pugixml::pugixml)
  target_compile_definitions(bench_catalog_process PRIVATE TQ_PARSE_PUGIXML="$<TARGET_FILE:parse_pugixml>")
  add_dependencies(bench_catalog_process parse_pugixml)
endif()
find_package(LibXml2 QUIET)
if(LibXml2_FOUND)
  tq_add_parse_yardstick(libxml2 TQ_YARDSTICK_LIBXML2 LibXml2::LibXml2)
  target_compile_definitions(bench_catalog_process PRIVATE TQ_PARSE_LIBXML2="$<TARGET_FILE:parse_libxml2>")
  add_dependencies(bench_catalog_process parse_libxml2)
endif()
