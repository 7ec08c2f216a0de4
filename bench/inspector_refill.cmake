varnex_add_bench(inspector_refill varnex_app Qt6::Widgets)
