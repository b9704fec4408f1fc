# store_add_test(<name> MODULE <label> SOURCES <files...> [LIBS <targets...>] [GUI]
#                [FIXTURES <fixture names...>])
#
# One test executable of a module: GoogleTest with our main (which sets the
# offscreen platform before any application object exists), labelled with the
# module so that `ctest -L <module>` runs just that module.
function(store_add_test name)
    cmake_parse_arguments(T "GUI" "MODULE" "SOURCES;LIBS;FIXTURES" ${ARGN})
    if(NOT T_MODULE)
        message(FATAL_ERROR "store_add_test(${name}): MODULE is required")
    endif()
    add_executable(${name} ${T_SOURCES})
    if(T_GUI)
        set(main store_testmain_gui)
    else()
        set(main store_testmain)
    endif()
    target_link_libraries(${name} PRIVATE ${main} store_flags ${T_LIBS} GTest::gtest GTest::gmock)
    target_compile_definitions(${name} PRIVATE
        STORE_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data"
        STORE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        STORE_BINARY_DIR="${PROJECT_BINARY_DIR}")
    # gtest_discover_tests flattens a property's list value into further
    # property names, so ENVIRONMENT carries one variable; the test main sets
    # the others.
    set(props LABELS ${T_MODULE} ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    if(T_FIXTURES)
        list(APPEND props FIXTURES_REQUIRED "${T_FIXTURES}")
    endif()
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        TEST_PREFIX "${T_MODULE}."
        PROPERTIES ${props})
endfunction()

# store_glob_tests(MODULE <label> LIBS <targets...> [GUI] [EXCLUDE <files...>])
#
# Every tests/test-<unit>.cpp of the current folder becomes the executable
# <label>-<unit>. Tests that need a fixture are registered by hand with
# store_add_test and listed in EXCLUDE.
function(store_glob_tests)
    cmake_parse_arguments(G "GUI" "MODULE" "LIBS;EXCLUDE" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test-*.cpp)
    foreach(src IN LISTS sources)
        get_filename_component(file ${src} NAME)
        if(file IN_LIST G_EXCLUDE)
            continue()
        endif()
        get_filename_component(unit ${src} NAME_WE)
        string(REGEX REPLACE "^test-" "" unit ${unit})
        set(gui)
        if(G_GUI)
            set(gui GUI)
        endif()
        store_add_test(${G_MODULE}-${unit} MODULE ${G_MODULE} SOURCES ${src} LIBS ${G_LIBS} ${gui})
    endforeach()
endfunction()
