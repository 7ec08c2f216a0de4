varnex_add_bench(scheme_load varnex_scheme Qt6::Gui)
