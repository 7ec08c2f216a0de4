# The channel's source is built in: the target needs none of the program's
# libraries beside it.
varnex_add_fuzz(single_instance Qt6::Network Qt6::Core)
target_sources(varnex_fuzz_single_instance PRIVATE ${PROJECT_SOURCE_DIR}/app/shell/single_instance.cpp)
target_include_directories(varnex_fuzz_single_instance PRIVATE ${PROJECT_SOURCE_DIR})
