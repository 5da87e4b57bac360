# Run with cmake -P: compresses INPUT into OUTPUT with "gzip -9n" (no name
# or time stamp inside, so the package is the same on every build). With
# SCDOC set, INPUT is a scdoc source that is first turned into a manual page;
# SOURCE_DATE_EPOCH then fixes the date the page shows.
foreach(required GZIP INPUT OUTPUT)
    if(NOT DEFINED ${required})
        message(FATAL_ERROR "CompressDoc.cmake: ${required} is not set")
    endif()
endforeach()

set(plain "${OUTPUT}")
string(REGEX REPLACE "\\.gz$" "" plain "${OUTPUT}")
if(DEFINED SCDOC)
    if(DEFINED SOURCE_DATE_EPOCH)
        set(ENV{SOURCE_DATE_EPOCH} "${SOURCE_DATE_EPOCH}")
    endif()
    execute_process(COMMAND "${SCDOC}" INPUT_FILE "${INPUT}" OUTPUT_FILE "${plain}"
        RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "scdoc failed on ${INPUT}")
    endif()
else()
    configure_file("${INPUT}" "${plain}" COPYONLY)
endif()

execute_process(COMMAND "${GZIP}" -9n -c INPUT_FILE "${plain}" OUTPUT_FILE "${OUTPUT}"
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    file(REMOVE "${OUTPUT}")
    message(FATAL_ERROR "gzip failed on ${plain}")
endif()
