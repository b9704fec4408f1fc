# store_add_library(<name> [SOURCES <files...>] [GLOB] [EXCLUDE <files...>] LIBS <targets...>)
#
# A static library of the suite. With GLOB every .cpp of the current folder
# (not of its subfolders) is a source, less EXCLUDE; the suite's libraries are
# static so that a program folder needs nothing of ours but its executables.
function(store_add_library name)
    cmake_parse_arguments(L "GLOB" "" "SOURCES;EXCLUDE;LIBS" ${ARGN})
    set(sources ${L_SOURCES})
    if(L_GLOB)
        file(GLOB globbed CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
        foreach(src IN LISTS globbed)
            get_filename_component(file ${src} NAME)
            if(NOT file IN_LIST L_EXCLUDE)
                list(APPEND sources ${src})
            endif()
        endforeach()
    endif()
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    if(sources)
        add_library(${name} STATIC ${sources})
        target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
        target_link_libraries(${name} PUBLIC ${L_LIBS} PRIVATE store_flags)
    else()
        # Nothing written yet: an empty interface keeps the dependants configurable.
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
        target_link_libraries(${name} INTERFACE ${L_LIBS})
    endif()
endfunction()
