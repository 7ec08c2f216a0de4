varnex_add_fuzz(jpeg varnex_platform)
