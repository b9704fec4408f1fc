# Reading a large Windows-1252 day file line by line, against `wc -l` on the same file.
add_executable(bench-textfile ${CMAKE_CURRENT_LIST_DIR}/bench-textfile.cpp)
target_link_libraries(bench-textfile PRIVATE rtl store_flags benchmark::benchmark Qt6::Core)
