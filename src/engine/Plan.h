#pragma once

#include "Fields.h"
#include "generation/Identity.h"
#include "generation/Selection.h"

#include <QDate>
#include <cstdint>
#include <string>
#include <vector>

namespace tavrinel::engine {

// Everything that decides the records of a run. Record i is a function of
// these and of i alone.
struct TRecordPlan {
    // The window's choices: name layout, gender, categories, country, and
    // which contact lines text output shows.
    TSelection selection;
    std::vector<TColumn> columns;
    std::uint64_t seed = 0;
    std::uint64_t count = 1;
    // No two records share a name line.
    bool unique = false;
    TAgeRange ages;
    QDate asOf;
    // Identity numbers only from the series reserved for test persons,
    // where a country has one.
    bool syntheticIds = false;
};

// The stretch of a run one process writes: records [first, last), with the
// run's opening and closing bytes where it holds the run's ends.
struct TStretch {
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    bool head = true;
    bool tail = true;
};

// Part `part` (1-based) of `parts` equal, contiguous parts of `count` records:
// records floor((part-1)*count/parts) to floor(part*count/parts)-1.
TStretch ShardOf(std::uint64_t count, std::uint64_t part, std::uint64_t parts);

} // namespace tavrinel::engine
