varnex_add_bench(symbol_paint varnex_scheme Qt6::Widgets)
