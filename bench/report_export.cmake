# The report's exports of a long report against the bare libraries and
# streams writing the same cells and lines.
varnex_add_bench(report_export varnex_app Qt6::Widgets PkgConfig::XLSXWRITER)
target_include_directories(varnex_bench_report_export PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
