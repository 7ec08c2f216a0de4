find_package(Eigen3 REQUIRED NO_MODULE)
varnex_add_bench(matrix_inverse varnex_scheme_calc Eigen3::Eigen)
