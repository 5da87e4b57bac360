#include "DatabaseFile.h"

#include "SourceError.h"

#include <QByteArray>

namespace tavrinel::databuild {

std::string Create(const char* table, const char* columns, const char* options) {
    return std::string("CREATE TABLE ") + table + "(" + columns + ")" + options + ";\n";
}

std::string Insert(const char* table, int values) {
    std::string sql = std::string("INSERT INTO ") + table + " VALUES(";
    for (int i = 0; i < values; ++i)
        sql += i == 0 ? "?" : ", ?";
    return sql + ")";
}

TDatabaseFile::TDatabaseFile(const QString& path, TOpening opening) {
    sqlite3* raw = nullptr;
    const int flags =
        SQLITE_OPEN_READWRITE | (opening == TOpening::CreateIfMissing ? SQLITE_OPEN_CREATE : 0);
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &raw, flags, nullptr);
    db_.reset(raw);
    Check(rc);
}

void TDatabaseFile::Execute(const char* sql) {
    Check(sqlite3_exec(db_.get(), sql, nullptr, nullptr, nullptr));
}

StatementHandle TDatabaseFile::Prepare(const char* sql) {
    sqlite3_stmt* raw = nullptr;
    Check(sqlite3_prepare_v2(db_.get(), sql, -1, &raw, nullptr));
    return StatementHandle(raw);
}

void TDatabaseFile::Insert(sqlite3_stmt* statement, const QStringList& values) {
    int index = 1;
    for (const QString& value : values) {
        const QByteArray utf8 = value.toUtf8();
        Check(sqlite3_bind_text(statement, index++, utf8.constData(), static_cast<int>(utf8.size()),
                                SQLITE_TRANSIENT));
    }
    if (sqlite3_step(statement) != SQLITE_DONE)
        Check(sqlite3_errcode(db_.get()));
    Check(sqlite3_reset(statement));
}

void TDatabaseFile::ForEachRow(const char* sql,
                               const std::function<void(const QStringList&)>& each) {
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

void TDatabaseFile::Check(int rc) {
    if (rc != SQLITE_OK)
        throw SourceError(
            QStringLiteral("writing the database failed: %1")
                .arg(QString::fromUtf8(db_ ? sqlite3_errmsg(db_.get()) : sqlite3_errstr(rc))));
}

} // namespace tavrinel::databuild
