# Run with cmake -P: proves that a link between layers against the layering stops
# configuration. -DBAD=1 asks for a backward link (platform -> vector), -DBAD=2
# for a sideways one (controls -> vector), -DBAD=3 for the calculation's sub-folder
# reaching vector/, otherwise allowed ones.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/VarnexLayers.cmake)
if(BAD EQUAL 1)
    varnex_check_layer_links(platform varnex_vector)
elseif(BAD EQUAL 2)
    varnex_check_layer_links(controls varnex_platform varnex_vector)
elseif(BAD EQUAL 3)
    varnex_check_sublayer_links(scheme/calc varnex_platform varnex_vector)
else()
    varnex_check_sublayer_links(scheme/calc varnex_platform klu)
    varnex_check_layer_links(scheme varnex_shapes varnex_vector varnex_platform Qt6::Core)
    varnex_check_layer_links(controls varnex_platform Qt6::Widgets)
    varnex_check_layer_links(app varnex_controls varnex_scheme varnex_shapes varnex_vector varnex_platform)
endif()
