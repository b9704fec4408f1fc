# Load + sign + serialise of a 10-item NFC-e with the component, beside the
# xmlsec1 command signing the same document in the same run.
add_executable(bench-nfe-sign ${CMAKE_CURRENT_LIST_DIR}/bench-nfe-sign.cpp)
target_link_libraries(bench-nfe-sign PRIVATE nfe store_pki store_nfce_builder store_flags benchmark::benchmark Qt6::Core)
target_compile_definitions(bench-nfe-sign PRIVATE STORE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
set_target_properties(bench-nfe-sign PROPERTIES AUTOMOC OFF)
