# Totalling a day of 20 coupon files of 50,000 lines each, beside `cat` of the
# same files in the same run.
add_executable(bench-vendasdia ${CMAKE_CURRENT_LIST_DIR}/bench-vendasdia.cpp)
target_link_libraries(bench-vendasdia PRIVATE gerenciador store_diapdv store_flags benchmark::benchmark Qt6::Core)
set_target_properties(bench-vendasdia PROPERTIES AUTOMOC OFF)

# The transmission road's own time per contingency document (load, day-folder
# checks, send to a simulator that answers at once, filing), and the
# cancellation road's per pending cancellation (its emission sent again and
# answered 204, the status query, the event, the filing), each with 100 and
# with 20,000 files already in the day folder; the cycle's pause is not part of it.
add_executable(bench-gerenciador-road ${CMAKE_CURRENT_LIST_DIR}/bench-gerenciador-road.cpp)
target_link_libraries(bench-gerenciador-road PRIVATE gerenciador store_sefaz_sim store_pki store_nfce_builder
    store_flags benchmark::benchmark Qt6::Core)
target_compile_definitions(bench-gerenciador-road PRIVATE STORE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
set_target_properties(bench-gerenciador-road PROPERTIES AUTOMOC OFF)

