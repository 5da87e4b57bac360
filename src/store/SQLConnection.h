#pragma once

#include "DataSet.h"
#include "SqliteHandles.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace tavrinel {

// The connection to the names database. The file is named without a directory,
// so it is looked up in the working directory at the moment of opening.
class TSQLConnection {
public:
    static inline const QString DefaultDatabaseName = QStringLiteral("Tavrinel.sqlite");

    // The window opens the file for reading and writing, as it always has; a
    // program that must never touch the file opens it read-only.
    enum class TAccess { ReadWrite, ReadOnly };

    explicit TSQLConnection(QString databaseName = DefaultDatabaseName,
                            TAccess access = TAccess::ReadWrite);

    const QString& DatabaseName() const { return databaseName_; }
    bool Connected() const { return db_ != nullptr; }

    // Opening never creates a file: a missing database is an error carrying
    // SQLite's own message, and the connection stays closed.
    void Open();
    void Close() noexcept { db_.reset(); }
    void SetConnected(bool connected);

    // Runs the first statement of `sql` and returns its result positioned on
    // the first row. Opens the connection first when it is closed. When the
    // file turns out damaged or no database, the connection is closed, so that
    // the next query reads the file afresh.
    TDataSet Execute(const QString& sql);

    // The first column of every row of `sql` as whole numbers, read without
    // passing through text: a run reads tens of thousands of row numbers.
    std::vector<std::int64_t> Integers(const QString& sql);

private:
    [[noreturn]] void Fail(int rc, StatementHandle statement);

    QString databaseName_;
    TAccess access_;
    DatabaseHandle db_;
};

} // namespace tavrinel
