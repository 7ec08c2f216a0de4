varnex_add_bench(scheme_calc varnex_scheme Qt6::Widgets)
