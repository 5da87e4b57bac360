#include "DatabaseWriter.h"

#include "DatabaseFile.h"
#include "DerivedTables.h"
#include "SourceError.h"
#include "store/DatabaseTables.h"

#include <QDir>
#include <QFile>

namespace tavrinel::databuild {

namespace {

std::string Schema() {
    return Create(table::Names, "NAME_SET TEXT NOT NULL, GENDER TEXT NOT NULL, "
                                "GivenName TEXT NOT NULL, MiddleInitial TEXT NOT NULL, "
                                "Surname TEXT NOT NULL") +
           Create(table::Addresses, "Country TEXT NOT NULL, Street TEXT NOT NULL, "
                                    "City TEXT NOT NULL, State TEXT NOT NULL, "
                                    "ZipCode TEXT NOT NULL, Telephone TEXT NOT NULL") +
           Create(table::Countries, "Country TEXT NOT NULL PRIMARY KEY, IsoCode TEXT NOT NULL, "
                                    "CallingCode TEXT NOT NULL") +
           Create(table::Banks, "IsoCode TEXT NOT NULL, Code TEXT NOT NULL, Bank TEXT NOT NULL") +
           Create(table::Places, "Country TEXT NOT NULL, City TEXT NOT NULL, "
                                 "ZipCode TEXT NOT NULL, IdCode TEXT NOT NULL");
}
void WriteRows(TDatabaseFile& writer, const DatabaseContent& content) {
    writer.Execute(Schema().c_str());
    // The version of the content, which tavrinel-generate --version shows: a
    // seed gives the same records from every database of one version.
    writer.Execute(("PRAGMA user_version=" + std::to_string(DatabaseVersion)).c_str());
    writer.Execute("BEGIN");
    const StatementHandle names = writer.Prepare(Insert(table::Names, 5).c_str());
    for (const NameRow& row : content.names)
        writer.Insert(names.get(),
                      {row.nameSet, row.gender, row.givenName, row.middleInitial, row.surname});
    const StatementHandle addresses = writer.Prepare(Insert(table::Addresses, 6).c_str());
    for (const AddressRow& row : content.addresses)
        writer.Insert(addresses.get(),
                      {row.country, row.street, row.city, row.state, row.zipCode, row.telephone});
    const StatementHandle countries = writer.Prepare(Insert(table::Countries, 3).c_str());
    for (const CountryRow& row : content.countries)
        writer.Insert(countries.get(), {row.country, row.isoCode, row.callingCode});
    const StatementHandle banks = writer.Prepare(Insert(table::Banks, 3).c_str());
    for (const BankRow& row : content.banks)
        writer.Insert(banks.get(), {row.isoCode, row.code, row.bank});
    const StatementHandle placeCodes = writer.Prepare(Insert(table::Places, 4).c_str());
    for (const PlaceCodeRow& row : content.placeCodes)
        writer.Insert(placeCodes.get(), {row.country, row.city, row.zipCode, row.idCode});
    // The queries filter by category and gender or by country; these indexes
    // let them visit only the matching rows (see bench/). A record's address
    // finds its place code by country, city and postcode, one place each.
    writer.Execute("CREATE INDEX RNamesBySetAndGender ON RNames(NAME_SET, GENDER);"
                   "CREATE INDEX RAddressByCountry ON RAddress(Country);"
                   "CREATE UNIQUE INDEX RPlaceByAddress ON RPlace(Country, City, ZipCode);");
    writer.Execute("COMMIT");
}

} // namespace

DatabaseContent GenerateContent(const QString& dataDirectory) {
    const QDir data(dataDirectory);
    DatabaseContent content;
    for (const NameCategory& category : LoadNameCategories(data.filePath("names"))) {
        for (const Gender gender : BothGenders) {
            auto rows = GenerateNameRows(category, gender, NameRowsPerCategoryAndGender);
            content.names.insert(content.names.end(), rows.begin(), rows.end());
        }
    }
    for (const CountrySource& country : LoadCountries(data.filePath("addresses"))) {
        content.countries.push_back({country.name, country.isoCode, country.callingCode});
        auto rows = GenerateAddressRows(country, AddressRowsPerCountry);
        content.addresses.insert(content.addresses.end(), rows.begin(), rows.end());
        for (const Place& place : country.places) {
            if (!place.idCode.isEmpty())
                content.placeCodes.push_back(
                    {country.name, place.city, place.zipCode, place.idCode});
        }
    }
    QStringList isoCodes;
    for (const CountryRow& country : content.countries)
        isoCodes << country.isoCode;
    content.banks = LoadBanks(data.filePath("banks.tsv"), isoCodes);
    return content;
}

void WriteDatabase(const QString& path, const DatabaseContent& content) {
    const QString partial = path + QStringLiteral(".partial");
    QFile::remove(partial);
    {
        TDatabaseFile writer(partial, TDatabaseFile::TOpening::CreateIfMissing);
        WriteRows(writer, content);
    }
    WriteDerivedTables(partial);
    QFile::remove(path);
    if (!QFile::rename(partial, path))
        throw SourceError(QStringLiteral("%1: cannot be replaced").arg(path));
}

} // namespace tavrinel::databuild
