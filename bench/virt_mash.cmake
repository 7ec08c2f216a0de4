find_package(Eigen3 REQUIRED NO_MODULE)
varnex_add_bench(virt_mash varnex_scheme_calc Eigen3::Eigen)
# The plain reference calls KLU itself, as the calculation does (scheme/calc/CMakeLists.txt finds it).
target_include_directories(varnex_bench_virt_mash PRIVATE ${VARNEX_KLU_INCLUDE_DIR})
