# Totalling a day of 20 coupon files of 50,000 lines each, beside `cat` of the
# same files in the same run.
add_executable(bench-vendasdia ${CMAKE_CURRENT_LIST_DIR}/bench-vendasdia.cpp)
target_link_libraries(bench-vendasdia PRIVATE gerenciador store_diapdv store_flags benchmark::benchmark Qt6::Core)
set_target_properties(bench-vendasdia PROPERTIES AUTOMOC OFF)
