# Pervista's movement of all terminals: 30 terminals, each with 5,000 NFC-e
# XML files and three 50,000-line day files, beside `cat` of the same files
# in the same run.
add_executable(bench-movimentopdvs ${CMAKE_CURRENT_LIST_DIR}/bench-movimentopdvs.cpp)
target_link_libraries(bench-movimentopdvs PRIVATE posfiles store_diapdv store_flags benchmark::benchmark Qt6::Core)
set_target_properties(bench-movimentopdvs PROPERTIES AUTOMOC OFF)
