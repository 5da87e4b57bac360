#include "SQLConnection.h"

#include "Errors.h"

namespace tavrinel {

namespace {

QString LastError(sqlite3* db) {
    return QString::fromUtf16(static_cast<const char16_t*>(sqlite3_errmsg16(db)));
}

// SQLite keeps the pages it has read until page 1 shows a change, so damage
// it once met would outlive the file's repair. After such an error the
// connection starts afresh.
bool FileIsDamaged(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

} // namespace

TSQLConnection::TSQLConnection(QString databaseName, TAccess access)
    : databaseName_(std::move(databaseName)), access_(access) {}

void TSQLConnection::Open() {
    if (Connected())
        return;
    sqlite3* raw = nullptr;
    const int flags = access_ == TAccess::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    const int rc = sqlite3_open_v2(databaseName_.toUtf8().constData(), &raw, flags, nullptr);
    DatabaseHandle db(raw);
    if (rc == SQLITE_NOMEM)
        throw EOutOfMemory(QString::fromUtf8(sqlite3_errstr(rc)));
    if (rc != SQLITE_OK)
        throw EDatabaseError(db ? LastError(db.get()) : QString::fromUtf8(sqlite3_errstr(rc)));
    // A reader maps the file rather than copying its pages into a cache of
    // its own: runs that read many rows start faster.
    if (access_ == TAccess::ReadOnly)
        sqlite3_exec(db.get(), "PRAGMA mmap_size=268435456", nullptr, nullptr, nullptr);
    db_ = std::move(db);
}

void TSQLConnection::SetConnected(bool connected) {
    if (connected)
        Open();
    else
        Close();
}

TDataSet TSQLConnection::Execute(const QString& sql) {
    Open();
    sqlite3_stmt* raw = nullptr;
    const auto bytes = static_cast<int>(sql.size() * static_cast<qsizetype>(sizeof(char16_t)));
    const int prepared = sqlite3_prepare16_v2(db_.get(), sql.utf16(), bytes, &raw, nullptr);
    StatementHandle statement(raw);
    if (prepared != SQLITE_OK)
        Fail(prepared, std::move(statement));
    if (!statement) // the text held no statement at all
        return TDataSet(nullptr, false);

    const int stepped = sqlite3_step(statement.get());
    if (stepped != SQLITE_ROW && stepped != SQLITE_DONE)
        Fail(stepped, std::move(statement));
    return TDataSet(std::move(statement), stepped == SQLITE_ROW);
}

std::vector<std::int64_t> TSQLConnection::Integers(const QString& sql) {
    TDataSet rows = Execute(sql);
    std::vector<std::int64_t> values;
    for (bool more = !rows.IsEmpty(); more; more = rows.Next())
        values.push_back(rows.FirstInteger());
    return values;
}

void TSQLConnection::Fail(int rc, StatementHandle statement) {
    if ((rc & 0xFF) == SQLITE_NOMEM)
        throw EOutOfMemory(LastError(db_.get()));
    EDatabaseError error(LastError(db_.get()));
    if (FileIsDamaged(rc)) {
        statement.reset(); // its connection closes only once it is gone
        Close();
    }
    throw error;
}

} // namespace tavrinel
