#include "DerivedTables.h"

#include "SourceError.h"
#include "generation/PhoneNumbers.h"
#include "generation/Transliteration.h"
#include "store/SqliteHandles.h"

#include <QByteArray>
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

class Connection {
public:
    explicit Connection(const QString& path) {
        sqlite3* raw = nullptr;
        const int rc =
            sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
        db_.reset(raw);
        Check(rc);
    }

    void Execute(const char* sql) {
        Check(sqlite3_exec(db_.get(), sql, nullptr, nullptr, nullptr));
    }

    // Hands each row of `sql` to `each` as text, the rowid-like first
    // column included.
    void ForEachRow(const char* sql, const std::function<void(const QStringList&)>& each) {
        const StatementHandle statement = Prepare(sql);
        int stepped = SQLITE_ROW;
        while ((stepped = sqlite3_step(statement.get())) == SQLITE_ROW) {
            QStringList row;
            for (int column = 0; column < sqlite3_column_count(statement.get()); ++column)
                row << QString::fromUtf8(
                    reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), column)));
            each(row);
        }
        if (stepped != SQLITE_DONE)
            Check(stepped);
    }

    StatementHandle Prepare(const char* sql) {
        sqlite3_stmt* raw = nullptr;
        Check(sqlite3_prepare_v2(db_.get(), sql, -1, &raw, nullptr));
        return StatementHandle(raw);
    }

    void Insert(sqlite3_stmt* statement, const QStringList& values) {
        int index = 1;
        for (const QString& value : values) {
            const QByteArray utf8 = value.toUtf8();
            Check(sqlite3_bind_text(statement, index++, utf8.constData(),
                                    static_cast<int>(utf8.size()), SQLITE_TRANSIENT));
        }
        if (sqlite3_step(statement) != SQLITE_DONE)
            Check(sqlite3_errcode(db_.get()));
        Check(sqlite3_reset(statement));
    }

private:
    void Check(int rc) {
        if (rc != SQLITE_OK)
            throw SourceError(
                QStringLiteral("writing the database failed: %1")
                    .arg(QString::fromUtf8(db_ ? sqlite3_errmsg(db_.get()) : sqlite3_errstr(rc))));
    }

    DatabaseHandle db_;
};

// `sql` gives rowid first, then the key columns, in rowid order; a run ends
// where the key changes or a rowid is skipped.
void WriteRuns(Connection& db, const char* sql, const char* insert) {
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
void WriteRomanised(Connection& db) {
    const StatementHandle statement = db.Prepare("INSERT INTO RRomanised VALUES(?, ?)");
    const TAsciiTransliterator transliterator;
    db.ForEachRow("SELECT GivenName FROM RNames UNION SELECT Surname FROM RNames",
                  [&](const QStringList& row) {
                      db.Insert(statement.get(), {row[0], QString::fromStdString(
                                                              transliterator.ToAsciiWord(row[0]))});
                  });
}

// Under the ISO code RCountry gives the country, as the program looks it up.
void WriteTelephones(Connection& db) {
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
    Connection db(path);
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
