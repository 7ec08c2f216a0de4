varnex_add_fuzz(ico varnex_platform)
