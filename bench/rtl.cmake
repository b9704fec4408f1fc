# Reading a large Windows-1252 day file line by line, against `wc -l` on the same file.
add_executable(bench-textfile ${CMAKE_CURRENT_LIST_DIR}/bench-textfile.cpp)
target_link_libraries(bench-textfile PRIVATE rtl store_flags benchmark::benchmark Qt6::Core)
# No Qt meta-objects here; without AUTOMOC no "<target>_autogen" folder lands
# beside the executables, where scripts/bench would take it for a benchmark.
set_target_properties(bench-textfile PROPERTIES AUTOMOC OFF)
