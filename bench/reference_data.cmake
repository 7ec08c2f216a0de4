# The reference database's benchmark opens a private copy of the database the build makes.
varnex_add_bench(reference_data varnex_scheme Qt6::Widgets)
if(TARGET varnex_reference_database)
    add_dependencies(varnex_bench_reference_data varnex_reference_database)
    target_compile_definitions(varnex_bench_reference_data PRIVATE
        VARNEX_REFERENCE_DB="${VARNEX_REFERENCE_DB}" VARNEX_CATALOGUE_DIR="${PROJECT_SOURCE_DIR}/db")
endif()
