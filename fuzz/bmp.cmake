varnex_add_fuzz(bmp varnex_platform)
