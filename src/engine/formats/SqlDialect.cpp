#include "SqlDialect.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <limits>

namespace tavrinel::engine {

namespace {

// Shows a name in an error message, a NUL as \0 so the message stays one string.
std::string Shown(std::string_view text) {
    std::string shown = "\"";
    for (const char c : text) {
        if (c == '\0')
            shown += "\\0";
        else
            shown += c;
    }
    return shown + "\"";
}

bool HoldsNul(std::string_view text) {
    return text.find('\0') != std::string_view::npos;
}

// Copies `text` with every `quote` doubled.
void AppendDoubling(std::string& out, std::string_view text, char quote) {
    for (const char c : text) {
        out += c;
        if (c == quote)
            out += quote;
    }
}

// The file sets a sql_mode that reads backslash escapes in quoted text, so a
// backslash and a quote must be escaped; CR, LF and Ctrl-Z are escaped too so
// the file survives tools that choke on them.
void AppendMySqlEscaped(std::string& out, std::string_view text) {
    for (const char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\'':
            out += "\\'";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\x1a':
            out += "\\Z";
            break;
        default:
            out += c;
        }
    }
}

// Clients that read a file line by line drop a CR before a line break (the
// sqlite3 shell does), so a CR goes in as a character code joined to the
// literal. sqlcmd replaces $(name) everywhere, inside literals too; splitting
// the literal between $ and ( keeps a value's text as it is.
void AppendJoinedText(std::string& out, std::string_view text, TSqlDialect dialect) {
    const bool sqlServer = dialect == TSqlDialect::SqlServer;
    const std::string_view carriageReturn = sqlServer ? "' + NCHAR(13) + N'" : "' || char(13) || '";
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += carriageReturn;
            continue;
        }
        out += text[i];
        if (text[i] == '\'')
            out += '\'';
        else if (sqlServer && text[i] == '$' && i + 1 < text.size() && text[i + 1] == '(')
            out += "' + N'";
    }
}

bool IsInteger(std::string_view text) {
    if (!text.empty() && text.front() == '-')
        text.remove_prefix(1);
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c));
    });
}

bool IsIsoDate(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return false;
    for (const std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    return true;
}

bool IsIsoTimestamp(std::string_view text) {
    if (text.size() != 19 || !IsIsoDate(text.substr(0, 10)) || text[10] != ' ' || text[13] != ':' ||
        text[16] != ':')
        return false;
    for (const std::size_t i : {11, 12, 14, 15, 17, 18})
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    return true;
}

bool IsDecimal(std::string_view text) {
    const std::size_t point = text.find('.');
    if (point == std::string_view::npos)
        return IsInteger(text);
    const std::string_view fraction = text.substr(point + 1);
    return IsInteger(text.substr(0, point)) && !fraction.empty() && fraction.front() != '-' &&
           IsInteger(fraction);
}

std::string ColumnList(TSqlDialect dialect, const std::vector<TTableColumn>& columns) {
    std::string list;
    for (const TTableColumn& column : columns) {
        if (!list.empty())
            list += ", ";
        list += QuoteIdentifier(dialect, column.name);
    }
    return list;
}

constexpr std::array DialectNames{
    std::pair{TSqlDialect::PostgreSql, std::string_view("postgresql")},
    std::pair{TSqlDialect::MySql, std::string_view("mysql")},
    std::pair{TSqlDialect::Sqlite, std::string_view("sqlite")},
    std::pair{TSqlDialect::SqlServer, std::string_view("sqlserver")}};

} // namespace

std::string QuoteIdentifier(TSqlDialect dialect, std::string_view name) {
    if (name.empty())
        throw TSqlError("the SQL name \"\" is empty: every table and column needs a name");
    if (HoldsNul(name))
        throw TSqlError("the SQL name " + Shown(name) + " holds a NUL character");
    std::string quoted;
    quoted.reserve(name.size() + 2);
    switch (dialect) {
    case TSqlDialect::MySql:
        quoted = "`";
        AppendDoubling(quoted, name, '`');
        return quoted + "`";
    case TSqlDialect::SqlServer:
        quoted = "[";
        AppendDoubling(quoted, name, ']');
        return quoted + "]";
    case TSqlDialect::PostgreSql:
    case TSqlDialect::Sqlite:
        break;
    }
    quoted = "\"";
    AppendDoubling(quoted, name, '"');
    return quoted + "\"";
}

void RefuseNul(std::string_view utf8, std::string_view column) {
    if (HoldsNul(utf8))
        throw TSqlError("the value " + Shown(utf8) +
                        (column.empty() ? "" : " of " + std::string(column)) +
                        " holds a NUL character, which no SQL output writes (PostgreSQL text "
                        "cannot hold one)");
}

std::string StringLiteral(TSqlDialect dialect, std::string_view utf8) {
    RefuseNul(utf8, {});
    std::string literal;
    literal.reserve(utf8.size() + 3);
    if (dialect == TSqlDialect::MySql) {
        literal = "'";
        AppendMySqlEscaped(literal, utf8);
        return literal + "'";
    }
    if (dialect != TSqlDialect::PostgreSql) {
        literal = dialect == TSqlDialect::SqlServer ? "N'" : "'";
        AppendJoinedText(literal, utf8, dialect);
        return literal + "'";
    }
    // PostgreSQL with standard_conforming_strings (set by the preamble): a
    // backslash is an ordinary character; psql keeps a CR as it is.
    literal = "'";
    AppendDoubling(literal, utf8, '\'');
    return literal + "'";
}

std::string ValueLiteral(TSqlDialect dialect, TColumnType type, std::string_view utf8) {
    switch (type) {
    case TColumnType::Text:
        return StringLiteral(dialect, utf8);
    case TColumnType::Integer:
        if (!IsInteger(utf8))
            throw TSqlError("the value " + Shown(utf8) + " is not a whole number");
        return std::string(utf8);
    case TColumnType::Date:
        if (!IsIsoDate(utf8))
            throw TSqlError("the value " + Shown(utf8) + " is not a date (YYYY-MM-DD)");
        if (dialect == TSqlDialect::PostgreSql || dialect == TSqlDialect::MySql)
            return "DATE '" + std::string(utf8) + "'";
        // SQLite keeps dates as ISO text; SQL Server reads YYYY-MM-DD into a
        // DATE column the same whatever the session's language.
        return "'" + std::string(utf8) + "'";
    case TColumnType::BigInteger:
        return ValueLiteral(dialect, TColumnType::Integer, utf8);
    case TColumnType::Decimal:
        if (!IsDecimal(utf8))
            throw TSqlError("the value " + Shown(utf8) + " is not a decimal number");
        // SQLite reads a bare literal as a double; quoted, a NUMERIC column
        // still makes a number of it and a wide one (TEXT) keeps every digit.
        if (dialect == TSqlDialect::Sqlite)
            return "'" + std::string(utf8) + "'";
        return std::string(utf8);
    case TColumnType::Timestamp:
        if (!IsIsoTimestamp(utf8))
            throw TSqlError("the value " + Shown(utf8) +
                            " is not a timestamp (YYYY-MM-DD HH:MM:SS)");
        if (dialect == TSqlDialect::PostgreSql || dialect == TSqlDialect::MySql)
            return "TIMESTAMP '" + std::string(utf8) + "'";
        return "'" + std::string(utf8) + "'";
    case TColumnType::Uuid:
        return "'" + std::string(utf8) + "'";
    }
    return {};
}

std::string SqlTypeName(TSqlDialect dialect, TColumnType type) {
    switch (type) {
    case TColumnType::Text:
        // MySQL's TEXT holds 65,535 bytes, far more than any field; SQL
        // Server needs the N type for anything beyond its code page.
        return dialect == TSqlDialect::SqlServer ? "NVARCHAR(MAX)" : "TEXT";
    case TColumnType::Integer:
        return dialect == TSqlDialect::MySql || dialect == TSqlDialect::SqlServer ? "INT"
                                                                                  : "INTEGER";
    case TColumnType::Date:
        // A column declared DATE in SQLite has numeric affinity; TEXT keeps
        // the ISO date exactly as written.
        return dialect == TSqlDialect::Sqlite ? "TEXT" : "DATE";
    case TColumnType::BigInteger:
        return dialect == TSqlDialect::Sqlite ? "INTEGER" : "BIGINT";
    case TColumnType::Decimal:
        return dialect == TSqlDialect::Sqlite ? "NUMERIC" : "DECIMAL";
    case TColumnType::Timestamp:
        switch (dialect) {
        case TSqlDialect::PostgreSql:
            return "TIMESTAMP(0)";
        case TSqlDialect::MySql:
            return "DATETIME";
        case TSqlDialect::SqlServer:
            return "DATETIME2(0)";
        case TSqlDialect::Sqlite:
            break;
        }
        return "TEXT";
    case TColumnType::Uuid:
        switch (dialect) {
        case TSqlDialect::PostgreSql:
            return "UUID";
        case TSqlDialect::MySql:
            return "CHAR(36)";
        case TSqlDialect::SqlServer:
            return "UNIQUEIDENTIFIER";
        case TSqlDialect::Sqlite:
            break;
        }
        return "TEXT";
    }
    return {};
}

namespace {

// Text a key of ours holds when its schema gives no bound (a person's
// e-mail address, say), in characters.
constexpr std::size_t UnboundKeyText = 255;
// The longest key InnoDB indexes: 3072 bytes, 768 characters of utf8mb4.
// A longer unique column MariaDB keeps apart with a hash of it; a primary
// key or a foreign key needs the whole value in its index.
constexpr std::size_t MySqlKeyCharacters = 768;
// MySQL's TEXT holds 65,535 bytes; MEDIUMTEXT 16 MiB.
constexpr std::size_t MySqlTextBytes = 65535;
// SQL Server's index keys: 900 bytes in the clustered index of a primary
// key, 1,700 in others; NVARCHAR takes two bytes a unit.
constexpr std::size_t SqlServerKeyUnits = 450;
constexpr std::size_t SqlServerUniqueUnits = 850;

// Keys, unique columns and references compare as bytes, so that values that
// differ only in letter case, accents or trailing spaces stay apart as they
// are for us. MariaDB (10.2 on) and MySQL (8.0.17 on) each read only their
// own comment; both collations are binary and NO PAD.
constexpr const char* MySqlKeyCollation =
    " /*M!100202 COLLATE utf8mb4_nopad_bin */ /*!80017 COLLATE utf8mb4_0900_bin */";
// Binary by code point, on NVARCHAR; SQL Server 2008 on. SQL Server ignores
// trailing spaces in every comparison, whatever the collation.
constexpr const char* SqlServerKeyCollation = " COLLATE Latin1_General_100_BIN2";

bool IndexedInFull(const TTableColumn& column) {
    return column.primaryKey || !column.referencesTable.empty();
}

} // namespace

std::string SqlTypeName(TSqlDialect dialect, const TTableColumn& column) {
    // SQLite would keep a NUMERIC value as a double, exact to 15 digits only.
    if (column.type == TColumnType::Decimal && dialect == TSqlDialect::Sqlite &&
        column.precision > 15)
        return "TEXT";
    if (column.type == TColumnType::Decimal && dialect != TSqlDialect::Sqlite)
        return SqlTypeName(dialect, column.type) + "(" + std::to_string(column.precision) + "," +
               std::to_string(column.scale) + ")";
    if (column.type != TColumnType::Text)
        return SqlTypeName(dialect, column.type);
    const TTextBound bound =
        column.textBound.value_or(TTextBound{UnboundKeyText, UnboundKeyText, 4 * UnboundKeyText});
    if (dialect == TSqlDialect::MySql) {
        const std::string text = bound.bytes > MySqlTextBytes ? "MEDIUMTEXT" : "TEXT";
        if (!column.Indexed())
            return text;
        // MySQL cannot index TEXT but by a prefix; the column is as long as
        // its longest value, or TEXT where MariaDB keeps it unique by a hash.
        if (bound.characters > MySqlKeyCharacters)
            return text + MySqlKeyCollation;
        return "VARCHAR(" + std::to_string(std::max<std::size_t>(1, bound.characters)) + ")" +
               MySqlKeyCollation;
    }
    // SQL Server cannot index NVARCHAR(MAX).
    if (dialect == TSqlDialect::SqlServer && column.Indexed())
        return "NVARCHAR(" + std::to_string(std::max<std::size_t>(1, bound.utf16Units)) + ")" +
               SqlServerKeyCollation;
    return SqlTypeName(dialect, column.type);
}

void RefuseUnindexable(TSqlDialect dialect, std::string_view table, const TTableColumn& column) {
    if (column.type != TColumnType::Text || !column.Indexed() || !column.textBound)
        return;
    const char* what = column.primaryKey                ? "a primary key"
                       : column.referencesTable.empty() ? "a unique column"
                                                        : "a foreign key";
    // Put together piece by piece: GCC 12 at -O3 warns falsely about chains of +.
    const auto refuse = [&](std::size_t longest, const char* unit, const char* server,
                            std::size_t most) {
        std::string message = column.declaredAt;
        if (!message.empty())
            message += ": ";
        message.append(table).append(".").append(column.name);
        message.append(" holds up to ").append(std::to_string(longest)).append(unit);
        message.append(", but ").append(server).append(" indexes at most ");
        message.append(std::to_string(most)).append(" of ").append(what);
        throw TSchemaError(message);
    };
    if (dialect == TSqlDialect::MySql && IndexedInFull(column) &&
        column.textBound->characters > MySqlKeyCharacters)
        refuse(column.textBound->characters, " characters", "MySQL", MySqlKeyCharacters);
    if (dialect != TSqlDialect::SqlServer)
        return;
    const std::size_t most = IndexedInFull(column) ? SqlServerKeyUnits : SqlServerUniqueUnits;
    if (column.textBound->utf16Units > most)
        refuse(column.textBound->utf16Units, " UTF-16 units", "SQL Server", most);
    if (column.spaceTwins) {
        std::string message = column.declaredAt;
        if (!message.empty())
            message += ": ";
        message.append(table).append(".").append(column.name);
        message.append(" has values that differ only in trailing spaces, which SQL Server takes "
                       "for one value in ");
        throw TSchemaError(message.append(what));
    }
}

std::string SessionPreamble(TSqlDialect dialect) {
    switch (dialect) {
    case TSqlDialect::PostgreSql:
        return "SET client_encoding = 'UTF8';\nSET standard_conforming_strings = on;\n";
    // A server's sql_mode may turn backslash escapes off (NO_BACKSLASH_ESCAPES)
    // or change how the rest reads (ANSI, ORACLE ...): the file runs under a
    // mode of its own, strict so that a value that does not fit a column
    // stops the load, and gives the session its mode back at the end.
    case TSqlDialect::MySql:
        return "SET NAMES utf8mb4;\n"
               "SET @tavrinel_sql_mode = @@SESSION.sql_mode;\n"
               "SET SESSION sql_mode = 'STRICT_ALL_TABLES';\n";
    case TSqlDialect::Sqlite:
        return {};
    // Without XACT_ABORT a failed INSERT leaves the transaction open and the
    // rest of the file goes on into it.
    case TSqlDialect::SqlServer:
        return "SET NOCOUNT ON;\nSET XACT_ABORT ON;\n";
    }
    return {};
}

std::string BeginTransaction(TSqlDialect dialect) {
    switch (dialect) {
    case TSqlDialect::MySql:
        return "START TRANSACTION;\n";
    case TSqlDialect::SqlServer:
        return "BEGIN TRANSACTION;\n";
    case TSqlDialect::PostgreSql:
    case TSqlDialect::Sqlite:
        break;
    }
    return "BEGIN;\n";
}

std::string CommitTransaction(TSqlDialect dialect) {
    return dialect == TSqlDialect::SqlServer ? "COMMIT TRANSACTION;\n" : "COMMIT;\n";
}

std::string LoadEnd(TSqlDialect dialect) {
    if (dialect == TSqlDialect::MySql)
        return CommitTransaction(dialect) + "SET SESSION sql_mode = @tavrinel_sql_mode;\n";
    return CommitTransaction(dialect);
}

std::string CreateTable(TSqlDialect dialect, std::string_view table,
                        const std::vector<TTableColumn>& columns) {
    if (columns.empty())
        throw TSqlError("the table " + Shown(table) + " needs at least one column");
    std::string sql = "CREATE TABLE " + QuoteIdentifier(dialect, table) + " (";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        sql += i == 0 ? "\n    " : ",\n    ";
        sql += QuoteIdentifier(dialect, columns[i].name) + " " + SqlTypeName(dialect, columns[i]);
        if (columns[i].notNull)
            sql += " NOT NULL";
    }
    for (const TTableColumn& column : columns) {
        const std::string quoted = QuoteIdentifier(dialect, column.name);
        if (column.primaryKey)
            sql += ",\n    PRIMARY KEY (" + quoted + ")";
        if (column.unique && !column.primaryKey)
            sql += ",\n    UNIQUE (" + quoted + ")";
        if (!column.referencesTable.empty())
            sql += ",\n    FOREIGN KEY (" + quoted + ") REFERENCES " +
                   QuoteIdentifier(dialect, column.referencesTable) + " (" +
                   QuoteIdentifier(dialect, column.referencesColumn) + ")";
    }
    sql += "\n)";
    // A server whose default is latin1 or 3-byte utf8 would lose emoji.
    if (dialect == TSqlDialect::MySql)
        sql += " DEFAULT CHARSET=utf8mb4";
    return sql + ";\n";
}

std::string InsertHead(TSqlDialect dialect, std::string_view table,
                       const std::vector<TTableColumn>& columns) {
    return "INSERT INTO " + QuoteIdentifier(dialect, table) + " (" + ColumnList(dialect, columns) +
           ") VALUES\n";
}

std::size_t MaxBatchRows(TSqlDialect dialect) {
    return dialect == TSqlDialect::SqlServer ? 1000 : std::numeric_limits<std::size_t>::max();
}

std::string_view DialectName(TSqlDialect dialect) {
    for (const auto& [value, name] : DialectNames)
        if (value == dialect)
            return name;
    return {};
}

} // namespace tavrinel::engine
