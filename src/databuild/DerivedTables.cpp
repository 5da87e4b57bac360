#include "DerivedTables.h"

#include "DatabaseFile.h"
#include "generation/PhoneNumbers.h"
#include "generation/Transliteration.h"

#include <QStringList>
#include <cstdint>
#include <functional>

namespace tavrinel::databuild {

namespace {

const char* const Schema = R"(
CREATE TABLE RNameRuns(
    NAME_SET TEXT NOT NULL,
    GENDER TEXT NOT NULL,
    FirstRowId INTEGER NOT NULL,
    Rows INTEGER NOT NULL);
CREATE TABLE RAddressRuns(
    Country TEXT NOT NULL,
    FirstRowId INTEGER NOT NULL,
    Rows INTEGER NOT NULL);
CREATE TABLE RRomanised(
    Name TEXT NOT NULL PRIMARY KEY,
    Ascii TEXT NOT NULL) WITHOUT ROWID;
CREATE TABLE RTelephone(
    Country TEXT NOT NULL,
    Telephone TEXT NOT NULL,
    E164 TEXT NOT NULL,
    PRIMARY KEY(Country, Telephone)) WITHOUT ROWID;
)";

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
    const StatementHandle statement = db.Prepare("INSERT INTO RRomanised VALUES(?, ?)");
    const TAsciiTransliterator transliterator;
    db.ForEachRow("SELECT GivenName FROM RNames UNION SELECT Surname FROM RNames",
                  [&](const QStringList& row) {
                      db.Insert(statement.get(), {row[0], QString::fromStdString(
                                                              transliterator.ToAsciiWord(row[0]))});
                  });
}

// Under the ISO code RCountry gives the country, as the program looks it up.
void WriteTelephones(TDatabaseFile& db) {
    const StatementHandle statement = db.Prepare("INSERT INTO RTelephone VALUES(?, ?, ?)");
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
    db.Execute(Schema);
    db.Execute("BEGIN");
    WriteRuns(db, "SELECT rowid, NAME_SET, GENDER FROM RNames ORDER BY rowid",
              "INSERT INTO RNameRuns VALUES(?, ?, ?, ?)");
    WriteRuns(db, "SELECT rowid, Country FROM RAddress ORDER BY rowid",
              "INSERT INTO RAddressRuns VALUES(?, ?, ?)");
    WriteRomanised(db);
    WriteTelephones(db);
    db.Execute("COMMIT");
}

} // namespace tavrinel::databuild
