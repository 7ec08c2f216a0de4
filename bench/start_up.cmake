# The program's start-up against a minimal Qt program showing an empty main
# window and a bare attachment of the database: all are started as processes
# (the program from a copy of its folder).
if(TARGET varnex)
    add_executable(varnex_bench_minimal_window start_up_minimal_window.cpp)
    target_link_libraries(varnex_bench_minimal_window PRIVATE Qt6::Widgets)
    varnex_add_bench(start_up Qt6::Core)
    # What a window with this database connected takes at least (see its source).
    find_package(Qt6 REQUIRED COMPONENTS Sql)
    add_executable(varnex_bench_engine_window start_up_engine_window.cpp)
    target_link_libraries(varnex_bench_engine_window PRIVATE Qt6::Widgets Qt6::Sql)
    # The engine's own first attachment (see its source).
    find_library(VARNEX_FBCLIENT_LIBRARY NAMES fbclient REQUIRED)
    add_executable(varnex_bench_engine_attach start_up_engine_attach.cpp)
    target_link_libraries(varnex_bench_engine_attach PRIVATE ${VARNEX_FBCLIENT_LIBRARY})
    add_dependencies(varnex_bench_start_up varnex varnex_bench_minimal_window varnex_bench_engine_window
                     varnex_bench_engine_attach)
    target_compile_definitions(varnex_bench_start_up PRIVATE
        VARNEX_PROGRAM_DIR="${VARNEX_PROGRAM_DIR}" VARNEX_PROGRAM_NAME="$<TARGET_FILE_NAME:varnex>"
        VARNEX_MINIMAL_WINDOW="$<TARGET_FILE:varnex_bench_minimal_window>"
        VARNEX_ENGINE_WINDOW="$<TARGET_FILE:varnex_bench_engine_window>"
        VARNEX_ENGINE_ATTACH="$<TARGET_FILE:varnex_bench_engine_attach>")
    target_include_directories(varnex_bench_start_up PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
endif()
