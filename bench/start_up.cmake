# The program's start-up against a minimal Qt program showing an empty main
# window: both are started as processes (the program from a copy of its folder).
if(TARGET varnex)
    add_executable(varnex_bench_minimal_window start_up_minimal_window.cpp)
    target_link_libraries(varnex_bench_minimal_window PRIVATE Qt6::Widgets)
    varnex_add_bench(start_up Qt6::Core)
    # What a window with this database connected takes at least (see its source).
    find_package(Qt6 REQUIRED COMPONENTS Sql)
    add_executable(varnex_bench_engine_window start_up_engine_window.cpp)
    target_link_libraries(varnex_bench_engine_window PRIVATE Qt6::Widgets Qt6::Sql)
    add_dependencies(varnex_bench_start_up varnex varnex_bench_minimal_window varnex_bench_engine_window)
    target_compile_definitions(varnex_bench_start_up PRIVATE
        VARNEX_PROGRAM_DIR="${VARNEX_PROGRAM_DIR}" VARNEX_PROGRAM_NAME="$<TARGET_FILE_NAME:varnex>"
        VARNEX_MINIMAL_WINDOW="$<TARGET_FILE:varnex_bench_minimal_window>"
        VARNEX_ENGINE_WINDOW="$<TARGET_FILE:varnex_bench_engine_window>")
    target_include_directories(varnex_bench_start_up PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
endif()
