#include "SQLConnection.h"

#include "Errors.h"

namespace tavrinel {

namespace {

QString LastError(sqlite3* db) {
    return QString::fromUtf16(static_cast<const char16_t*>(sqlite3_errmsg16(db)));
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
    if (rc != SQLITE_OK)
        throw EDatabaseError(db ? LastError(db.get()) : QString::fromUtf8(sqlite3_errstr(rc)));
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
        throw EDatabaseError(LastError(db_.get()));
    if (!statement) // the text held no statement at all
        return TDataSet(nullptr, false);

    const int stepped = sqlite3_step(statement.get());
    if (stepped != SQLITE_ROW && stepped != SQLITE_DONE)
        throw EDatabaseError(LastError(db_.get()));
    return TDataSet(std::move(statement), stepped == SQLITE_ROW);
}

} // namespace tavrinel
