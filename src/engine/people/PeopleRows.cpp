/*
 * Decides which rows of the names and addresses tables a run draws from, and builds the row tables
 * over them. The constructor fixes the WHERE clauses and whether the romanised and E.164 tables
 * are joined. MakeTables must run next, before Names or Addresses are read, and it raises
 * TRunError when the filter leaves nothing. Every direct query takes database_.lock, since the
 * connection is shared. Country codes are read only when addresses and country codes are both
 * wanted; otherwise IsoCodeOf and CountriesDrawn see an empty map.
 */
#include "PeopleRows.h"

#include "engine/model/Errors.h"
#include "generation/ContactSection.h"
#include "generation/NameSection.h"
#include "store/DatabaseTables.h"
#include "store/SQLConnection.h"

#include <algorithm>

namespace tavrinel::engine {

namespace {

QStringList ListOf(const std::vector<std::string>& values) {
    QStringList list;
    for (const std::string& value : values)
        list.append(QString::fromStdString(value));
    return list;
}

QString Table(const char* name) {
    return QString::fromLatin1(name);
}

} // namespace

// Each join needs both the wish and the builder's table: asking for romanised names from a
// database without that table leaves romanisedJoined_ false. nameWhere_ carries a leading space so
// it can follow a FROM clause directly.
TPeopleRows::TPeopleRows(TSharedDatabase& database, const TPeopleFilter& filter,
                         const TWants& wants, const std::string& databaseName)
    : database_(database), filter_(filter), databaseName_(databaseName),
      derived_(FindDerivedTables(database)),
      nameWhere_(QLatin1Char(' ') + NameRowsWhere(ListOf(filter.categories), filter.gender)),
      romanisedJoined_(wants.romanised && derived_.romanised),
      e164Joined_(wants.e164 && derived_.telephones), wantsAddresses_(wants.addresses),
      wantsCountryCodes_(wants.countryCodes) {}

void TPeopleRows::ReadCountryCodes() {
    const std::lock_guard lock(database_.lock);
    TDataSet rows = database_.connection.Execute(QStringLiteral("SELECT Country, IsoCode FROM ") +
                                                 Table(table::Countries));
    for (bool more = !rows.IsEmpty(); more; more = rows.Next())
        countryCodes_.insert(rows.FieldByName(QStringLiteral("Country")).AsString(),
                             rows.FieldByName(QStringLiteral("IsoCode")).AsString().toStdString());
}

std::vector<std::pair<QString, std::string>> TPeopleRows::CountriesDrawn() const {
    std::vector<std::pair<QString, std::string>> countries;
    // A filtered run draws from its one country. Its code is empty when the codes were never read
    // or the country is not among them.
    if (!filter_.country.empty()) {
        const QString country = QString::fromStdString(filter_.country);
        countries.emplace_back(country, IsoCodeOf(country));
        return countries;
    }
    for (auto code = countryCodes_.cbegin(); code != countryCodes_.cend(); ++code)
        countries.emplace_back(code.key(), code.value());
    // Pairs sort by name first, which gives the name order the header promises.
    std::sort(countries.begin(), countries.end());
    return countries;
}

void TPeopleRows::MakeTables(TRowTable::TRender renderName, TRowTable::TRender renderAddress) {
    const QString names = Table(table::Names);
    TRowIds nameIds =
        ReadRowIds(database_, {names, nameWhere_,
                               derived_.nameSegments ? Table(table::NameSegments) : QString()});
    names_.emplace(database_, names, std::move(nameIds), NameSelect(), std::move(renderName));
    // Categories are checked before the count, so a category with no names gets its own message
    // rather than the general one.
    CheckCategories();
    if (names_->Count() == 0)
        throw TRunError("the database " + databaseName_ + " holds no names matching these choices");
    if (!wantsAddresses_)
        return;
    if (wantsCountryCodes_)
        ReadCountryCodes();
    const QString addresses = Table(table::Addresses);
    const QString country = QString::fromStdString(filter_.country);
    // This copy has a leading space so ForEachAddress can append it after FROM; ReadRowIds takes
    // the bare clause.
    addressWhere_ = QLatin1Char(' ') + AddressRowsWhere(country);
    TRowIds addressIds = ReadRowIds(
        database_, {addresses, AddressRowsWhere(country),
                    derived_.addressSegments ? Table(table::AddressSegments) : QString()});
    addresses_.emplace(database_, addresses, std::move(addressIds), AddressSelect(),
                       std::move(renderAddress));
    if (addresses_->Count() == 0) {
        const std::string where = filter_.country.empty() ? "" : " in " + filter_.country;
        throw TRunError("the database " + databaseName_ + " holds no addresses" + where);
    }
}

// Every chosen category must have rows of the chosen gender.
void TPeopleRows::CheckCategories() const {
    const std::lock_guard lock(database_.lock);
    for (const std::string& category : filter_.categories) {
        const TDataSet found = database_.connection.Execute(
            QStringLiteral("SELECT 1 AS Found FROM ") + Table(table::Names) + QLatin1Char(' ') +
            NameRowsWhere(QStringList{QString::fromStdString(category)}, filter_.gender) +
            QStringLiteral(" LIMIT 1"));
        // One row is enough to show the category has names; LIMIT 1 stops the query there.
        if (!found.IsEmpty())
            continue;
        // The gender word carries its own leading space, so Either yields "holds no names" without
        // a doubled space.
        const std::string gender = filter_.gender == TGender::Male     ? " male"
                                   : filter_.gender == TGender::Female ? " female"
                                                                       : "";
        throw TRunError("the database " + databaseName_ + " holds no" + gender +
                        " names of the category \"" + category + "\"");
    }
}

void TPeopleRows::ForEachName(const std::function<void(const TFieldReader&)>& visit) const {
    // The lock stays held while every row is visited, so the visitor runs with the connection
    // locked.
    const std::lock_guard lock(database_.lock);
    TDataSet rows =
        database_.connection.Execute(QStringLiteral("SELECT * FROM ") + Table(table::Names) +
                                     nameWhere_ + QStringLiteral(" ORDER BY rowid"));
    // The reader is made once and reads whichever row the data set is on.
    const TFieldReader field = FieldsOf(rows);
    for (bool more = !rows.IsEmpty(); more; more = rows.Next())
        visit(field);
}

void TPeopleRows::ForEachAddress(const std::function<void(const TFieldReader&)>& visit) const {
    const std::lock_guard lock(database_.lock);
    TDataSet rows =
        database_.connection.Execute(QStringLiteral("SELECT * FROM ") + Table(table::Addresses) +
                                     addressWhere_ + QStringLiteral(" ORDER BY rowid"));
    const TFieldReader field = FieldsOf(rows);
    for (bool more = !rows.IsEmpty(); more; more = rows.Next())
        visit(field);
}

// With the builder's romanised names at hand, a run that writes e-mail
// addresses or user names never loads ICU.
QString TPeopleRows::NameSelect() const {
    if (!romanisedJoined_)
        return QStringLiteral("SELECT RNames.rowid AS RowId, RNames.* FROM RNames");
    // Left joins keep every name row. A name absent from RRomanised gets GivenNameKnown or
    // SurnameKnown 0 and a NULL Ascii.
    return QStringLiteral("SELECT RNames.rowid AS RowId, RNames.*, "
                          "g.Ascii AS GivenNameAscii, g.Name IS NOT NULL AS GivenNameKnown, "
                          "s.Ascii AS SurnameAscii, s.Name IS NOT NULL AS SurnameKnown FROM RNames "
                          "LEFT JOIN RRomanised g ON g.Name = RNames.GivenName "
                          "LEFT JOIN RRomanised s ON s.Name = RNames.Surname");
}

// Likewise libphonenumber for the E.164 numbers.
QString TPeopleRows::AddressSelect() const {
    if (!e164Joined_)
        return QStringLiteral("SELECT RAddress.rowid AS RowId, RAddress.* FROM RAddress");
    // Numbers are matched on country and telephone together. The left join keeps addresses that
    // have no match, and those get E164Known 0.
    return QStringLiteral("SELECT RAddress.rowid AS RowId, RAddress.*, t.E164 AS E164, "
                          "t.E164 IS NOT NULL AS E164Known FROM RAddress "
                          "LEFT JOIN RTelephone t ON t.Country = RAddress.Country "
                          "AND t.Telephone = RAddress.Telephone");
}

} // namespace tavrinel::engine
