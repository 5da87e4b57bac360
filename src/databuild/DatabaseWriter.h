#pragma once

#include "AddressSources.h"
#include "BankSources.h"
#include "NameSources.h"

#include <QString>
#include <string>
#include <vector>

namespace tavrinel::databuild {

// Raised whenever the rows built from the same sources change: new sources,
// another drawing of rows, new tables.
inline constexpr int DatabaseVersion = 4;

inline constexpr int NameRowsPerCategoryAndGender = 1000;
inline constexpr int AddressRowsPerCountry = 500;

// What turning an address into an international one needs of its country.
struct CountryRow {
    QString country;
    QString isoCode;
    QString callingCode;
};

// The code a country's identity numbers carry for a place (a French INSEE
// commune code, an Italian cadastral code ...), found by the city and postcode
// the place's address rows write.
struct PlaceCodeRow {
    QString country;
    QString city;
    QString zipCode;
    QString idCode;

    bool operator==(const PlaceCodeRow&) const = default;
};

struct DatabaseContent {
    std::vector<NameRow> names;
    std::vector<AddressRow> addresses;
    std::vector<CountryRow> countries;
    std::vector<BankRow> banks;
    std::vector<PlaceCodeRow> placeCodes;
};

// The rows of the names database for the sources under `dataDirectory`
// (names/, addresses/ and banks.tsv). The same sources always give the same rows.
DatabaseContent GenerateContent(const QString& dataDirectory);

// Writes `content` as a new SQLite database at `path`, replacing any file
// there only once the new one is complete.
void WriteDatabase(const QString& path, const DatabaseContent& content);

} // namespace tavrinel::databuild
