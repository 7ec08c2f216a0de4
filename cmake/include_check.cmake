# Run with cmake -P -DROOT=<source tree>: fails when a file of a layer folder (or
# of its tests, tests/<layer>/) includes a header of a folder that the layer may
# not use (VARNEX_LAYER_USES_<layer> in VarnexLayers.cmake), or when a file of a
# sub-folder with its own rule (VARNEX_SUBLAYERS, e.g. scheme/calc/) includes
# anything beyond itself and VARNEX_SUBLAYER_USES_<sub-folder>. Only #include lines
# naming one of the layer folders are looked at; Qt, GoogleTest and the tests'
# own helpers are not layers.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/VarnexLayers.cmake)
if(NOT ROOT)
    message(FATAL_ERROR "usage: cmake -DROOT=<source tree> -P include_check.cmake")
endif()

set(bad 0)
set(checked 0)
foreach(layer IN LISTS VARNEX_LAYERS)
    set(allowed ${layer} ${VARNEX_LAYER_USES_${layer}})
    string(REPLACE ";" ", " allowed_text "${allowed}")
    file(GLOB_RECURSE files
        ${ROOT}/${layer}/*.h ${ROOT}/${layer}/*.cpp
        ${ROOT}/tests/${layer}/*.h ${ROOT}/tests/${layer}/*.cpp)
    # A sub-folder with a rule of its own is checked below, by that rule.
    foreach(sub IN LISTS VARNEX_SUBLAYERS)
        list(FILTER files EXCLUDE REGEX "^${ROOT}/(tests/)?${sub}/")
    endforeach()
    foreach(file IN LISTS files)
        math(EXPR checked "${checked} + 1")
        file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][A-Za-z0-9_]+/")
        foreach(line IN LISTS includes)
            string(REGEX MATCH "[\"<](([A-Za-z0-9_]+)/[^\">]*)" _ "${line}")
            set(header ${CMAKE_MATCH_1})
            set(folder ${CMAKE_MATCH_2})
            if(folder IN_LIST VARNEX_LAYERS AND NOT folder IN_LIST allowed)
                file(RELATIVE_PATH rel ${ROOT} ${file})
                message("${rel}: includes \"${header}\", but ${layer}/ may use only: ${allowed_text}")
                math(EXPR bad "${bad} + 1")
            endif()
        endforeach()
    endforeach()
endforeach()

# A sub-folder (and its tests, tests/<sub-folder>/) may include itself and the
# folders listed for it; any other header of a layer folder is refused, the rest of
# its own layer included.
foreach(sub IN LISTS VARNEX_SUBLAYERS)
    set(allowed ${sub} ${VARNEX_SUBLAYER_USES_${sub}})
    string(REPLACE ";" ", " allowed_text "${allowed}")
    file(GLOB_RECURSE files
        ${ROOT}/${sub}/*.h ${ROOT}/${sub}/*.cpp
        ${ROOT}/tests/${sub}/*.h ${ROOT}/tests/${sub}/*.cpp)
    foreach(file IN LISTS files)
        math(EXPR checked "${checked} + 1")
        file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][A-Za-z0-9_]+/")
        foreach(line IN LISTS includes)
            string(REGEX MATCH "[\"<](([A-Za-z0-9_]+)/[^\">]*)" _ "${line}")
            set(header ${CMAKE_MATCH_1})
            set(folder ${CMAKE_MATCH_2})
            if(NOT folder IN_LIST VARNEX_LAYERS)
                continue()
            endif()
            set(ok FALSE)
            foreach(a IN LISTS allowed)
                string(FIND "${header}" "${a}/" at)
                if(at EQUAL 0)
                    set(ok TRUE)
                endif()
            endforeach()
            if(NOT ok)
                file(RELATIVE_PATH rel ${ROOT} ${file})
                message("${rel}: includes \"${header}\", but ${sub}/ may use only: ${allowed_text}")
                math(EXPR bad "${bad} + 1")
            endif()
        endforeach()
    endforeach()
endforeach()

if(bad GREATER 0)
    message(FATAL_ERROR "${bad} includes break the layering (${checked} files checked)")
endif()
message(STATUS "Includes follow the layering (${checked} files checked)")
