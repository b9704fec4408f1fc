# The event-log viewer's consultation of one day in a log of a year of lines.
add_executable(bench-logeventos ${CMAKE_CURRENT_LIST_DIR}/bench-logeventos.cpp)
target_link_libraries(bench-logeventos PRIVATE foundation store_flags benchmark::benchmark Qt6::Core)
set_target_properties(bench-logeventos PROPERTIES AUTOMOC OFF)
