# Pervista's day check of one terminal: the XML census over 5,000 documents and
# the day totals over three 50,000-line day files, beside `cat` of the same
# files in the same run.
add_executable(bench-conferedia ${CMAKE_CURRENT_LIST_DIR}/bench-conferedia.cpp)
target_link_libraries(bench-conferedia PRIVATE posfiles store_diapdv store_flags benchmark::benchmark Qt6::Core)
set_target_properties(bench-conferedia PROPERTIES AUTOMOC OFF)
