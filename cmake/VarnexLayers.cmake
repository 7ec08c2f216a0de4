# Folder layering: one static library per top folder, and a folder may use only
# the folders listed for it below (those before it, except that controls/ uses
# platform/ alone and that database/, the Firebird connection, is used by
# scheme/ and app/ alone, so that no other library or test links the Firebird
# client). varnex_add_library() refuses any other link at configure
# time; cmake/include_check.cmake refuses any other #include (a CTest test).

set(VARNEX_LAYERS platform database vector shapes scheme controls app)

set(VARNEX_LAYER_USES_platform "")
set(VARNEX_LAYER_USES_database platform)
set(VARNEX_LAYER_USES_vector platform)
set(VARNEX_LAYER_USES_shapes platform vector)
set(VARNEX_LAYER_USES_scheme platform database vector shapes)
set(VARNEX_LAYER_USES_controls platform)
set(VARNEX_LAYER_USES_app platform database vector shapes scheme controls)

# Sub-folders of a layer held to a narrower rule than their layer: a sub-folder
# may use itself and the folders listed for it, nothing else of its own layer.
# Its library is varnex_<folder with "_" for "/">, linked by its layer.
set(VARNEX_SUBLAYERS scheme/calc app/common app/printing app/report app/dbforms app/forms)
set(VARNEX_SUBLAYER_USES_scheme/calc platform)
# The program's own folders: common/ (the document panel, the options, the dialog
# seam) under everything; printing/, report/ and dbforms/ over common/ alone;
# forms/ (the dialogs) over those; shell/ (the main window and the program's
# start and end) is varnex_app itself and may use them all.
set(VARNEX_APP_BELOW platform database vector shapes scheme controls)
set(VARNEX_SUBLAYER_USES_app/common ${VARNEX_APP_BELOW})
set(VARNEX_SUBLAYER_USES_app/printing ${VARNEX_APP_BELOW} app/common)
set(VARNEX_SUBLAYER_USES_app/report ${VARNEX_APP_BELOW} app/common)
set(VARNEX_SUBLAYER_USES_app/dbforms ${VARNEX_APP_BELOW} app/common)
set(VARNEX_SUBLAYER_USES_app/forms ${VARNEX_APP_BELOW} app/common app/printing app/dbforms)

# varnex_check_layer_links(<layer> <dep>...) fails configuration when a dependency
# is a layer that <layer> may not use.
function(varnex_check_layer_links layer)
    if(NOT layer IN_LIST VARNEX_LAYERS)
        message(FATAL_ERROR "varnex: '${layer}' is not a known layer (${VARNEX_LAYERS})")
    endif()
    foreach(dep IN LISTS ARGN)
        string(REGEX REPLACE "^varnex_" "" dep_layer "${dep}")
        if(NOT dep_layer IN_LIST VARNEX_LAYERS)
            continue() # not one of ours (Qt, Firebird, ...), or a sub-folder's library
        endif()
        if(NOT dep_layer IN_LIST VARNEX_LAYER_USES_${layer})
            string(REPLACE ";" ", " uses "${VARNEX_LAYER_USES_${layer}}")
            if(NOT uses)
                set(uses "no other layer")
            endif()
            message(FATAL_ERROR
                "varnex: layer '${layer}' may not link to '${dep_layer}': "
                "${layer}/ may use only: ${uses}")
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

# varnex_add_sublibrary(<layer>/<folder> SOURCES <files>... [DEPS <targets>...])
# Creates varnex_<layer>_<folder> for a sub-folder of VARNEX_SUBLAYERS; a link to a
# layer not listed for the sub-folder fails configuration.
function(varnex_check_sublayer_links folder)
    if(NOT folder IN_LIST VARNEX_SUBLAYERS)
        message(FATAL_ERROR "varnex: '${folder}' is not a known sub-folder (${VARNEX_SUBLAYERS})")
    endif()
    foreach(dep IN LISTS ARGN)
        string(REGEX REPLACE "^varnex_" "" dep_layer "${dep}")
        if(dep_layer IN_LIST VARNEX_LAYERS AND NOT dep_layer IN_LIST VARNEX_SUBLAYER_USES_${folder})
            string(REPLACE ";" ", " uses "${VARNEX_SUBLAYER_USES_${folder}}")
            message(FATAL_ERROR "varnex: '${folder}' may not link to '${dep_layer}': ${folder}/ may use only: ${uses}")
        endif()
    endforeach()
endfunction()

function(varnex_add_sublibrary folder)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    varnex_check_sublayer_links(${folder} ${ARG_DEPS})
    string(REPLACE "/" "_" name "${folder}")
    add_library(varnex_${name} STATIC ${ARG_SOURCES})
    target_include_directories(varnex_${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(varnex_${name} PUBLIC ${ARG_DEPS})
    target_compile_features(varnex_${name} PUBLIC cxx_std_20)
endfunction()
