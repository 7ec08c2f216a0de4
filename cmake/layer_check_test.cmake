# Run with cmake -P: proves that a backward link between layers stops configuration.
# -DBAD=1 asks for a forbidden link (platform -> vector), otherwise an allowed one.
include(${CMAKE_CURRENT_LIST_DIR}/VarnexLayers.cmake)
if(BAD)
    varnex_check_layer_links(platform varnex_vector)
else()
    varnex_check_layer_links(scheme varnex_shapes varnex_vector varnex_platform Qt6::Core)
endif()
