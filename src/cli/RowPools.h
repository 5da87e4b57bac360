#pragma once

#include "RecordFormat.h"
#include "generation/Selection.h"

#include <QSet>
#include <QString>
#include <string>
#include <vector>

namespace tavrinel {
class TSQLConnection;
}

namespace tavrinel::cli {

// The rows one run draws from, each already rendered in the output format.
struct TRowPool {
    std::vector<std::string> parts;
    // The names of the part's values, for the CSV header.
    std::vector<std::string> valueNames;
};

struct TNamePool : TRowPool {
    // Each row's name line, kept only when records must not repeat one.
    std::vector<QString> nameLines;
    // The NAME_SET values met, kept only for chosen categories.
    QSet<QString> nameSets;
};

// Loads every name row matching the selection, in the database's row order,
// so that a seed draws the same records wherever the database is the same.
TNamePool LoadNames(TSQLConnection& connection, const TSelection& selection,
                    const TRecordFormat& format, bool keepNameLines);

// Loads every address of the chosen country, or of all countries.
TRowPool LoadAddresses(TSQLConnection& connection, const TSelection& selection,
                       const TRecordFormat& format);

} // namespace tavrinel::cli
