# The data-aware grid over a Firebird table: a private copy of the database the build makes.
varnex_add_bench(data_grid_firebird varnex_controls varnex_database varnex_platform)
if(TARGET varnex_reference_database)
    add_dependencies(varnex_bench_data_grid_firebird varnex_reference_database)
    target_compile_definitions(varnex_bench_data_grid_firebird PRIVATE VARNEX_REFERENCE_DB="${VARNEX_REFERENCE_DB}")
endif()
