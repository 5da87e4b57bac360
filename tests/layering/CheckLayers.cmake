# Fails when a lower layer includes a header of a layer above it or beside
# it, when a layer's target links a layer it may not use (directly or through
# another library), when anything below the window links Qt Gui or Qt
# Widgets, or when a folder does not hold exactly its layer's library. The
# layers, their folders and their directions are in Layers.cmake.
#   cmake -DSOURCE_DIR=<src> -DLINKS_FILE=<build>/tests/layering/LayerLinks.cmake
#         -P CheckLayers.cmake
cmake_minimum_required(VERSION 3.21)
include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)

set(violations "")

# Whether a target of `layer` may use `other`: its own layer, or one below.
function(may_use out layer other)
    if(other STREQUAL layer OR other IN_LIST tavrinel_may_use_${layer})
        set(${out} TRUE PARENT_SCOPE)
    else()
        set(${out} FALSE PARENT_SCOPE)
    endif()
endfunction()

set(layers "")
foreach(pair IN LISTS tavrinel_layer_folders)
    string(REPLACE ":" ";" pair "${pair}")
    list(GET pair 0 layer)
    list(GET pair 1 folder)
    list(APPEND layers "${layer}")
    set(folder_of_${layer} "${folder}")
endforeach()

# The layer whose folder holds `path` (relative to SOURCE_DIR), the deepest
# folder winning; empty for none.
function(layer_of out path)
    set(found "")
    set(found_length 0)
    foreach(layer IN LISTS layers)
        set(folder "${folder_of_${layer}}")
        string(LENGTH "${folder}" length)
        string(FIND "${path}/" "${folder}/" at)
        if(at EQUAL 0 AND length GREATER found_length)
            set(found "${layer}")
            set(found_length ${length})
        endif()
    endforeach()
    set(${out} "${found}" PARENT_SCOPE)
endfunction()

# The quoted includes of `source`.
function(quoted_includes out source)
    file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]+\"")
    set(${out} "${lines}" PARENT_SCOPE)
endfunction()

# By folder, whatever the targets say: every quoted include, found beside the
# file or under src/ (or, for a generated header, named from src/), must
# belong to the file's own layer or one it may use.
file(GLOB_RECURSE sources "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
foreach(source IN LISTS sources)
    file(RELATIVE_PATH shown "${SOURCE_DIR}" "${source}")
    layer_of(layer "${shown}")
    if(layer STREQUAL "")
        string(APPEND violations "  ${shown}: in no layer's folder (tests/layering/Layers.cmake)\n")
        continue()
    endif()
    get_filename_component(folder "${source}" DIRECTORY)
    quoted_includes(includes "${source}")
    foreach(line IN LISTS includes)
        if(NOT line MATCHES "\"([^\"]+)\"")
            continue()
        endif()
        set(included "${CMAKE_MATCH_1}")
        get_filename_component(beside "${folder}/${included}" ABSOLUTE)
        if(EXISTS "${beside}")
            file(RELATIVE_PATH target "${SOURCE_DIR}" "${beside}")
        else()
            set(target "${included}")
        endif()
        layer_of(other "${target}")
        if(other STREQUAL "")
            continue()
        endif()
        may_use(allowed "${layer}" "${other}")
        if(NOT allowed)
            string(APPEND violations "  ${shown} (${layer}): ${line}, a header of ${other}\n")
        endif()
    endforeach()
endforeach()

if(NOT LINKS_FILE OR NOT EXISTS "${LINKS_FILE}")
    message(FATAL_ERROR "No link list at '${LINKS_FILE}': configure the build first.")
endif()
include("${LINKS_FILE}")
if(tavrinel_missing_targets)
    message(FATAL_ERROR "Layer targets missing from the build: ${tavrinel_missing_targets} "
                        "(tests/layering/Layers.cmake names them).")
endif()

set(targets "")
foreach(pair IN LISTS tavrinel_layer_targets)
    string(REPLACE ":" ";" pair "${pair}")
    list(GET pair 0 target)
    list(GET pair 1 layer)
    if(DEFINED tavrinel_type_${target})
        list(APPEND targets "${target}")
        set(layer_of_${target} "${layer}")
    endif()
endforeach()

# By target: its files lie in its layer's folder, and each folder's one
# library is its layer's.
set(folder_violations "")
foreach(target IN LISTS targets)
    set(layer "${layer_of_${target}}")
    if(tavrinel_type_${target} MATCHES "_LIBRARY$")
        if(DEFINED library_of_${layer})
            string(APPEND folder_violations
                "  ${folder_of_${layer}} holds two libraries: ${library_of_${layer}} and ${target}\n")
        endif()
        set(library_of_${layer} "${target}")
    endif()
    foreach(source IN LISTS tavrinel_sources_${target})
        file(RELATIVE_PATH shown "${SOURCE_DIR}" "${source}")
        layer_of(home "${shown}")
        if(NOT home STREQUAL layer)
            string(APPEND folder_violations
                "  ${target} (${layer}, ${folder_of_${layer}}) builds ${shown}, outside its folder\n")
        endif()
    endforeach()
endforeach()

# By link: everything a layer's target links, through any library.
set(link_violations "")
foreach(target IN LISTS targets)
    set(layer "${layer_of_${target}}")
    foreach(entry IN LISTS tavrinel_reach_${target})
        string(FIND "${entry}" "|" bar)
        string(SUBSTRING "${entry}" 0 ${bar} library)
        math(EXPR after "${bar} + 1")
        string(SUBSTRING "${entry}" ${after} -1 way)
        if(DEFINED layer_of_${library})
            may_use(allowed "${layer}" "${layer_of_${library}}")
            if(NOT allowed)
                string(APPEND link_violations
                    "  ${target} (${layer}) links ${library} (${layer_of_${library}}): ${way}\n")
            endif()
        endif()
        if(NOT layer IN_LIST tavrinel_gui_layers AND library MATCHES "${tavrinel_gui_library_pattern}")
            string(APPEND link_violations
                "  ${target} (${layer}) links Qt's GUI, ${library}: ${way}\n")
        endif()
    endforeach()
endforeach()

if(violations OR folder_violations OR link_violations)
    set(message "")
    if(violations)
        string(APPEND message "A lower layer includes a higher one:\n${violations}")
    endif()
    if(folder_violations)
        string(APPEND message "A folder does not hold just its layer's library:\n${folder_violations}")
    endif()
    if(link_violations)
        string(APPEND message "A layer links one it may not use:\n${link_violations}")
    endif()
    message(FATAL_ERROR "${message}")
endif()
