#pragma once

#include "IdentityPart.h"
#include "RecordFormat.h"
#include "generation/Selection.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <functional>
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

// The identity fields a row gives, worked out once per row; not called when
// no identity field is wanted.
using TNameIdentityOf = std::function<TNameIdentity(const QString& given, const QString& surname)>;
using TAddressIdentityOf =
    std::function<TAddressIdentity(const QString& country, const QString& telephone)>;

struct TNamePool : TRowPool {
    // Each row's name line, kept only when records must not repeat one.
    std::vector<QString> nameLines;
    // The NAME_SET values met, kept only for chosen categories.
    QSet<QString> nameSets;
    std::vector<TNameIdentity> identities;
};

struct TAddressPool : TRowPool {
    std::vector<TAddressIdentity> identities;
};

// Loads every name row matching the selection, in the database's row order,
// so that a seed draws the same records wherever the database is the same.
TNamePool LoadNames(TSQLConnection& connection, const TSelection& selection,
                    const TRecordFormat& format, bool keepNameLines,
                    const TNameIdentityOf& identityOf);

// Loads every address of the chosen country, or of all countries. Without
// additional information wanted, the rows only serve the identity fields and
// their parts stay empty.
TAddressPool LoadAddresses(TSQLConnection& connection, const TSelection& selection,
                           const TRecordFormat& format, const TAddressIdentityOf& identityOf);

// The ISO 3166-1 code of every country the database knows, by its name.
QHash<QString, std::string> LoadCountryCodes(TSQLConnection& connection);

} // namespace tavrinel::cli
