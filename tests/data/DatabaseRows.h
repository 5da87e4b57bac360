#pragma once

#include "store/SqliteHandles.h"

#include <QDir>
#include <QString>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

namespace tavrinel::testing {

// The sources and the database the build made from them.
inline const QDir Data(QStringLiteral(TAVRINEL_DATA_DIR));
inline const QString BundledDatabase = QStringLiteral(TAVRINEL_DATABASE_PATH);

// Runs `sql` on `path` read-only and hands every row's text columns to `each`.
inline void ForEachRow(const QString& path, const char* sql,
                       const std::function<void(const QStringList&)>& each) {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    const DatabaseHandle db(raw);
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db.get(), sql, -1, &statement, nullptr), SQLITE_OK) << sql;
    const StatementHandle owned(statement);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        QStringList row;
        for (int column = 0; column < sqlite3_column_count(statement); ++column)
            row << QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(statement, column)));
        each(row);
    }
}

} // namespace tavrinel::testing
