# tavrinel_release_date(<YYYY-MM-DD> <epoch-var> <rfc2822-var>)
# The release date as seconds since 1970 (for SOURCE_DATE_EPOCH) and in the
# form a Debian changelog wants ("Tue, 15 Dec 2026 00:00:00 +0000"), both at
# midnight UTC.
function(tavrinel_release_date date epoch_var rfc2822_var)
    if(NOT date MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
        message(FATAL_ERROR "Release date '${date}' is not in the form YYYY-MM-DD")
    endif()
    set(year ${CMAKE_MATCH_1})
    set(day_text ${CMAKE_MATCH_3})
    string(REGEX REPLACE "^0" "" month "${CMAKE_MATCH_2}")
    string(REGEX REPLACE "^0" "" day "${day_text}")
    if(month LESS 1 OR month GREATER 12 OR day LESS 1 OR day GREATER 31)
        message(FATAL_ERROR "Release date '${date}' is not a calendar date")
    endif()

    # Days since 1970-01-01 in the proleptic Gregorian calendar, counting
    # years from March so that the leap day comes last.
    if(month LESS_EQUAL 2)
        math(EXPR year_from_march "${year} - 1")
        math(EXPR month_from_march "${month} + 9")
    else()
        set(year_from_march ${year})
        math(EXPR month_from_march "${month} - 3")
    endif()
    math(EXPR era "${year_from_march} / 400")
    math(EXPR year_of_era "${year_from_march} - ${era} * 400")
    math(EXPR day_of_year "(153 * ${month_from_march} + 2) / 5 + ${day} - 1")
    math(EXPR day_of_era
        "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
    math(EXPR days "${era} * 146097 + ${day_of_era} - 719468")
    math(EXPR epoch "${days} * 86400")

    # 1970-01-01 was a Thursday.
    math(EXPR weekday "(${days} + 4) % 7")
    set(weekday_names Sun Mon Tue Wed Thu Fri Sat)
    set(month_names Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    list(GET weekday_names ${weekday} weekday_name)
    math(EXPR month_index "${month} - 1")
    list(GET month_names ${month_index} month_name)

    set(${epoch_var} ${epoch} PARENT_SCOPE)
    set(${rfc2822_var}
        "${weekday_name}, ${day_text} ${month_name} ${year} 00:00:00 +0000" PARENT_SCOPE)
endfunction()
