# Fails when a lower layer includes a header of a layer above it. The window
# reads app -> ui -> generation -> store, the command line cli -> engine ->
# generation -> store, and no arrow points back up or across.
#   cmake -DSOURCE_DIR=<src> -P CheckLayers.cmake
set(above_ui app cli engine)
set(above_engine app ui cli)
set(above_generation app ui cli engine)
set(above_store app ui cli engine generation)
set(above_databuild app ui cli engine)

set(violations "")
foreach(layer ui engine generation store databuild)
    file(GLOB_RECURSE sources "${SOURCE_DIR}/${layer}/*.h" "${SOURCE_DIR}/${layer}/*.cpp")
    foreach(source IN LISTS sources)
        file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"")
        foreach(line IN LISTS includes)
            foreach(upper IN LISTS above_${layer})
                if(line MATCHES "\"${upper}/")
                    file(RELATIVE_PATH shown "${SOURCE_DIR}" "${source}")
                    string(APPEND violations "  ${shown}: ${line}\n")
                endif()
            endforeach()
        endforeach()
    endforeach()
endforeach()

if(violations)
    message(FATAL_ERROR "A lower layer includes a higher one:\n${violations}")
endif()
