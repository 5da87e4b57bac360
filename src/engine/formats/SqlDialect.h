#pragma once

// SQL as each server reads it: quoting, literals, types, statements.

#include "engine/model/ColumnTypes.h"
#include "engine/model/Errors.h"

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavrinel::engine {

// The servers an SQL file is written for. Each file is UTF-8 and loads as it
// is with the server's own client:
//   PostgreSQL  psql -v ON_ERROR_STOP=1 -f FILE
//   MySQL       mysql / mariadb < FILE (under any sql_mode: the file sets its own)
//   SQLite      sqlite3 DB < FILE
//   SQL Server  sqlcmd -f 65001 -x -i FILE (-f 65001 reads it as UTF-8)
enum class TSqlDialect { PostgreSql, MySql, Sqlite, SqlServer };

// Every statement below ends with ";\n" and so can be written one after the other.

// Always quoted: "x" for PostgreSQL and SQLite, `x` for MySQL, [x] for SQL
// Server, with the closing quote character doubled inside.
std::string QuoteIdentifier(TSqlDialect dialect, std::string_view name);
// No SQL output writes a NUL inside text, whatever the dialect or target:
// PostgreSQL text cannot hold one and the sqlite3 and sqlcmd clients end a
// statement's text at one, so every target refuses it alike. Throws the
// message naming the value and, when given, its column.
void RefuseNul(std::string_view utf8, std::string_view column);
// A text literal of the UTF-8 text, read back byte for byte; text holding a
// NUL is refused (see RefuseNul).
std::string StringLiteral(TSqlDialect dialect, std::string_view utf8);
// Integers bare, dates as the dialect's date literal, text as StringLiteral.
std::string ValueLiteral(TSqlDialect dialect, TColumnType type, std::string_view utf8);
std::string SqlTypeName(TSqlDialect dialect, TColumnType type);
// The column's type as CREATE TABLE declares it: with a Decimal's digits, and
// text that is a key, unique or a reference as long as its longest value, in
// a binary collation, so that the server indexes it and keeps apart what
// differs at all.
std::string SqlTypeName(TSqlDialect dialect, const TTableColumn& column);
// Refuses (TSchemaError, exit status 2) text the server cannot keep a key,
// unique or a reference: longer than its indexes hold, or, for SQL Server,
// values that differ only in trailing spaces.
void RefuseUnindexable(TSqlDialect dialect, std::string_view table, const TTableColumn& column);

// The session settings a file needs before its first statement (may be empty).
std::string SessionPreamble(TSqlDialect dialect);
std::string BeginTransaction(TSqlDialect dialect);
std::string CommitTransaction(TSqlDialect dialect);
// What a load file ends with: the commit and, for MySQL, the session's own
// sql_mode back.
std::string LoadEnd(TSqlDialect dialect);
// With the columns' constraints: NOT NULL, PRIMARY KEY, UNIQUE, FOREIGN KEY.
std::string CreateTable(TSqlDialect dialect, std::string_view table,
                        const std::vector<TTableColumn>& columns);
// "INSERT INTO t (a, b) VALUES\n"; the rows follow as "(…),\n" and the last as "(…);\n".
std::string InsertHead(TSqlDialect dialect, std::string_view table,
                       const std::vector<TTableColumn>& columns);

// The most rows one INSERT may carry: SQL Server accepts at most 1,000 rows in
// a VALUES list; the others have no such limit (SIZE_MAX), only the size of a
// statement (MySQL's max_allowed_packet, 16 MiB by default).
std::size_t MaxBatchRows(TSqlDialect dialect);

// The name the command line uses for the dialect: postgresql, mysql, sqlite, sqlserver.
std::string_view DialectName(TSqlDialect dialect);

} // namespace tavrinel::engine
