#pragma once

// The row loader: which rows of the names and addresses tables a run draws
// from, the queries that read them, and the builder's derived tables that
// spare reading every rowid, loading ICU or loading libphonenumber.

#include "DerivedTablesFound.h"
#include "RowTable.h"
#include "engine/model/Plan.h"

#include <QHash>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavrinel::engine {

// The columns the row queries add beside a table's own.
namespace joined {
inline constexpr const char* GivenNameAscii = "GivenNameAscii";
inline constexpr const char* GivenNameKnown = "GivenNameKnown";
inline constexpr const char* SurnameAscii = "SurnameAscii";
inline constexpr const char* SurnameKnown = "SurnameKnown";
inline constexpr const char* E164 = "E164";
inline constexpr const char* E164Known = "E164Known";
} // namespace joined

class TPeopleRows {
public:
    struct TWants {
        // Names joined with the builder's romanised forms, where it has them.
        bool romanised = false;
        bool addresses = false;
        // Addresses joined with the builder's E.164 numbers, where it has them.
        bool e164 = false;
        bool countryCodes = false;
    };

    // Raises TRunError naming `databaseName` when the filter matches no name
    // or no address, or a chosen category has no names of the chosen gender.
    TPeopleRows(TSharedDatabase& database, const TPeopleFilter& filter, const TWants& wants,
                const std::string& databaseName);

    // The tables come into being with their renderers; the rows are read later.
    void MakeTables(TRowTable::TRender renderName, TRowTable::TRender renderAddress);

    const TRowTable& Names() const { return *names_; }
    const TRowTable* Addresses() const { return addresses_ ? &*addresses_ : nullptr; }
    bool RomanisedJoined() const { return romanisedJoined_; }
    bool E164Joined() const { return e164Joined_; }
    // The ISO 3166-1 code of a country as the addresses spell it.
    std::string IsoCodeOf(const QString& country) const { return countryCodes_.value(country); }
    // The countries the addresses come from, with their ISO codes, for runs
    // that asked for country codes; in the order of their names.
    std::vector<std::pair<QString, std::string>> CountriesDrawn() const;

    // Every matching name row in rowid order, numbered as the table numbers them.
    void ForEachName(const std::function<void(const TFieldReader&)>& visit) const;
    // Every matching address row in rowid order, numbered as the table numbers them.
    void ForEachAddress(const std::function<void(const TFieldReader&)>& visit) const;

private:
    void CheckCategories() const;
    void ReadCountryCodes();
    QString NameSelect() const;
    QString AddressSelect() const;

    TSharedDatabase& database_;
    const TPeopleFilter& filter_;
    std::string databaseName_;
    TDerivedTables derived_;
    QString nameWhere_;
    QString addressWhere_;
    bool romanisedJoined_ = false;
    bool e164Joined_ = false;
    bool wantsAddresses_ = false;
    bool wantsCountryCodes_ = false;
    QHash<QString, std::string> countryCodes_;
    std::optional<TRowTable> names_;
    std::optional<TRowTable> addresses_;
};

} // namespace tavrinel::engine
