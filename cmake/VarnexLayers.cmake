# Folder layering: one static library per top folder, and a folder may link only
# to folders that stand before it in VARNEX_LAYERS. varnex_add_library() refuses
# any other link at configure time.

set(VARNEX_LAYERS platform vector shapes scheme controls app)

# varnex_check_layer_links(<layer> <dep>...) fails configuration when a dependency
# is a layer that is not strictly before <layer>.
function(varnex_check_layer_links layer)
    list(FIND VARNEX_LAYERS "${layer}" own_index)
    if(own_index EQUAL -1)
        message(FATAL_ERROR "varnex: '${layer}' is not a known layer (${VARNEX_LAYERS})")
    endif()
    foreach(dep IN LISTS ARGN)
        string(REGEX REPLACE "^varnex_" "" dep_layer "${dep}")
        list(FIND VARNEX_LAYERS "${dep_layer}" dep_index)
        if(dep_index EQUAL -1)
            continue() # not one of ours (Qt, Firebird, ...)
        endif()
        if(NOT dep_index LESS own_index)
            message(FATAL_ERROR
                "varnex: layer '${layer}' may not link to '${dep_layer}': "
                "a folder may use only the folders before it (${VARNEX_LAYERS})")
        endif()
    endforeach()
endfunction()

# varnex_add_library(<layer> SOURCES <files>... [DEPS <targets>...])
# Creates the static library varnex_<layer> with its include root at the top of the tree.
function(varnex_add_library layer)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    varnex_check_layer_links(${layer} ${ARG_DEPS})
    if(NOT ARG_SOURCES)
        return() # a layer folder with nothing in it yet
    endif()
    # A layer folder with nothing in it yet has no library to link to.
    set(deps "")
    foreach(dep IN LISTS ARG_DEPS)
        string(REGEX REPLACE "^varnex_" "" dep_layer "${dep}")
        list(FIND VARNEX_LAYERS "${dep_layer}" dep_index)
        if(dep_index EQUAL -1 OR TARGET ${dep})
            list(APPEND deps ${dep})
        endif()
    endforeach()
    add_library(varnex_${layer} STATIC ${ARG_SOURCES})
    target_include_directories(varnex_${layer} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(varnex_${layer} PUBLIC ${deps})
    target_compile_features(varnex_${layer} PUBLIC cxx_std_20)
endfunction()
