#pragma once

#include "store/SqliteHandles.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <string>

namespace tavrinel::databuild {

// "CREATE TABLE table(columns)options;", and an INSERT of `values` bound values.
std::string Create(const char* table, const char* columns, const char* options = "");
std::string Insert(const char* table, int values);

// The database file the builder writes: every failure becomes a SourceError
// naming SQLite's reason.
class TDatabaseFile {
public:
    enum class TOpening { CreateIfMissing, Existing };

    TDatabaseFile(const QString& path, TOpening opening);

    void Execute(const char* sql);
    StatementHandle Prepare(const char* sql);
    // Binds `values` as text in order, runs the statement and resets it.
    void Insert(sqlite3_stmt* statement, const QStringList& values);
    // Hands each row of `sql` to `each` as text.
    void ForEachRow(const char* sql, const std::function<void(const QStringList&)>& each);

private:
    void Check(int rc);

    DatabaseHandle db_;
};

} // namespace tavrinel::databuild
