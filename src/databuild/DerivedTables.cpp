#include "DerivedTables.h"

#include "DatabaseFile.h"
#include "identity/PhoneNumbers.h"
#include "identity/Transliteration.h"
#include "store/DatabaseTables.h"

#include <QStringList>
#include <cstdint>
#include <functional>

namespace tavrinel::databuild {

namespace {

std::string Schema() {
    return Create(table::NameSegments, "NAME_SET TEXT NOT NULL, GENDER TEXT NOT NULL, "
                                       "FirstRowId INTEGER NOT NULL, Rows INTEGER NOT NULL") +
           Create(table::AddressSegments,
                  "Country TEXT NOT NULL, FirstRowId INTEGER NOT NULL, Rows INTEGER NOT NULL") +
           Create(table::Romanised, "Name TEXT NOT NULL PRIMARY KEY, Ascii TEXT NOT NULL",
                  " WITHOUT ROWID") +
           Create(table::Telephones,
                  "Country TEXT NOT NULL, Telephone TEXT NOT NULL, "
                  "E164 TEXT NOT NULL, PRIMARY KEY(Country, Telephone)",
                  " WITHOUT ROWID");
}
// `sql` gives rowid first, then the key columns, in rowid order; a run ends
// where the key changes or a rowid is skipped.
void WriteRuns(TDatabaseFile& db, const char* sql, const char* insert) {
    const StatementHandle statement = db.Prepare(insert);
    QStringList key;
    std::int64_t first = 0;
    std::int64_t rows = 0;
    const auto flush = [&] {
        if (rows > 0)
            db.Insert(statement.get(),
                      key + QStringList{QString::number(first), QString::number(rows)});
    };
    db.ForEachRow(sql, [&](const QStringList& row) {
        const std::int64_t rowId = row.front().toLongLong();
        const QStringList rowKey = row.mid(1);
        if (rows > 0 && rowKey == key && rowId == first + rows) {
            ++rows;
            return;
        }
        flush();
        key = rowKey;
        first = rowId;
        rows = 1;
    });
    flush();
}

// Romanised from the text as the database gives it back, exactly as the
// program would at run time.
void WriteRomanised(TDatabaseFile& db) {
    const StatementHandle statement = db.Prepare(Insert(table::Romanised, 2).c_str());
    const TAsciiTransliterator transliterator;
    db.ForEachRow("SELECT GivenName FROM RNames UNION SELECT Surname FROM RNames",
                  [&](const QStringList& row) {
                      db.Insert(statement.get(), {row[0], QString::fromStdString(
                                                              transliterator.ToAsciiWord(row[0]))});
                  });
}

// Under the ISO code RCountry gives the country, as the program looks it up.
void WriteTelephones(TDatabaseFile& db) {
    const StatementHandle statement = db.Prepare(Insert(table::Telephones, 3).c_str());
    db.ForEachRow(
        "SELECT DISTINCT a.Country, a.Telephone, ifnull(c.IsoCode, '') FROM RAddress a "
        "LEFT JOIN RCountry c ON c.Country = a.Country",
        [&](const QStringList& row) {
            db.Insert(statement.get(),
                      {row[0], row[1],
                       QString::fromStdString(ToE164(row[1].toStdString(), row[2].toStdString()))});
        });
}

} // namespace

void WriteDerivedTables(const QString& path) {
    TDatabaseFile db(path, TDatabaseFile::TOpening::Existing);
    db.Execute(Schema().c_str());
    db.Execute("BEGIN");
    WriteRuns(db, "SELECT rowid, NAME_SET, GENDER FROM RNames ORDER BY rowid",
              Insert(table::NameSegments, 4).c_str());
    WriteRuns(db, "SELECT rowid, Country FROM RAddress ORDER BY rowid",
              Insert(table::AddressSegments, 3).c_str());
    WriteRomanised(db);
    WriteTelephones(db);
    db.Execute("COMMIT");
}

} // namespace tavrinel::databuild
