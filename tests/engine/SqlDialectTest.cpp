/*
 * Tests the program's SQL output format and the dialect functions behind it for PostgreSQL, MySQL,
 * SQLite and SQL Server. Load drives a TFormat the way the engine puts a run together: the
 * stream's head, the table's head, then each record's opening, column prefixes, rendered values
 * and suffixes, and closing, then the tails. The tests compare that text with exact expected
 * scripts. They cover the quoting of values and identifiers, refusals of NUL bytes, empty names
 * and badly typed values, column types and constraints, limits on indexed text, and the number of
 * rows per INSERT. A fixture opens an in-memory SQLite database and runs the SQLite dialect's
 * output through the library, to check that each value and name comes back unchanged.
 */
#include "engine/formats/SqlDialect.h"

#include "engine/formats/Formats.h"
#include "engine/model/Fields.h"
#include "store/SqliteHandles.h"
#include "support/ErrorOf.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace tavrinel::engine {
namespace {

using tavrinel::testing::ErrorOf;

// The four dialects that the tests loop over when each must give the same error.
constexpr TSqlDialect AllDialects[] = {TSqlDialect::PostgreSql, TSqlDialect::MySql,
                                       TSqlDialect::Sqlite, TSqlDialect::SqlServer};

// Values that break naive quoting somewhere: quotes, escapes, comment and
// statement markers, LIKE wildcards, control characters, and text beyond the
// Basic Multilingual Plane or written right to left.
const std::vector<std::string> NastyValues = {
    "O'Brien",
    "''",
    "say \"hi\"",
    "C:\\temp\\new",
    "ends with \\",
    "\\'",
    "100% _under_",
    "a; DROP TABLE people; --",
    "x -- y",
    "/* open",
    "*/ close",
    "tab\there",
    "line\nbreak",
    "crlf\r\nline",
    "ctrl-z \x1a",
    "$(name) and $",
    "emoji \xF0\x9F\x98\x80 family \xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7",
    "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD8\xB3\xD9\x84\xD8\xA7\xD9\x85",
    "",
};

using TRows = std::vector<std::vector<std::string>>;

// By default the settings name the table "people", write no CREATE TABLE and group 500 rows per
// INSERT.
TSqlSettings Settings(TSqlDialect dialect, std::string table = "people", bool createTable = false,
                      std::uint64_t batch = 500) {
    TSqlSettings settings;
    settings.dialect = dialect;
    settings.table = std::move(table);
    settings.createTable = createTable;
    settings.batch = batch;
    return settings;
}

// The program's SQL format for a people table of these columns and rows.
std::unique_ptr<TFormat> MakeSqlFormat(const std::vector<TColumn>& columns,
                                       const TSqlSettings& settings, std::uint64_t count) {
    // The format is built from the entry registered as "sql", for a table of `count` rows. The
    // options take `settings` and leave their other two members at their defaults.
    return FormatNamed("sql")->make(PeopleTableShape(settings.table, count, columns),
                                    {settings, {}, {}});
}

// The SQL of a whole run of `rows`, made by the program's SQL format and put
// together as the engine puts a run together: the script's head and the
// table's, then each record as its opening, every column's prefix, rendered
// value and suffix, and its closing, then the table's tail and the script's.
std::string Load(const TSqlSettings& settings, const std::vector<TColumn>& columns,
                 const TRows& rows) {
    const TFormatEntry& sql = *FormatNamed("sql");
    const TTableShape table = PeopleTableShape(settings.table, rows.size(), columns);
    const std::unique_ptr<TFormat> format = MakeSqlFormat(columns, settings, rows.size());
    // The stream head gets the list of tables, here just this one, and comes before the format's
    // own head. In the expected scripts, that order puts session settings such as SET NAMES first.
    std::string text = sql.StreamHead({table}, {settings, {}, {}}) + format->Head();
    for (std::uint64_t index = 0; index < rows.size(); ++index) {
        // Each record's opening and closing get its index. The expected scripts start a new INSERT
        // after every `batch` rows and close the last one at the tail.
        format->OpenRecord(text, index);
        for (std::size_t column = 0; column < columns.size(); ++column)
            text += std::string(format->Prefix(column)) +
                    format->Render(rows[index][column], column) +
                    std::string(format->Suffix(column));
        format->CloseRecord(text, index);
    }
    return text + format->Tail() + sql.StreamTail({settings, {}, {}});
}

// One value of a field of text (given_name), a whole number (age) or a date
// (birthdate), as the SQL format of `dialect` writes it.
std::string Literal(TSqlDialect dialect, std::string_view value, TField field = TField::GivenName) {
    // A one-column format, with the column named "value", rendering `value` as column 0. Because
    // the column is called "value", errors read "of value holds a NUL".
    return MakeSqlFormat({{field, "value"}}, Settings(dialect), 1)->Render(value, 0);
}

// A column of each SQL type.
const std::vector<TColumn> PersonColumns = {
    {TField::GivenName, "given_name"}, {TField::Age, "age"}, {TField::Birthdate, "birthdate"}};

// One input value and the literal each of the four dialects is expected to write for it.
struct LiteralCase {
    std::string value;
    std::string postgreSql;
    std::string mySql;
    std::string sqlite;
    std::string sqlServer;
};

TEST(SqlDialect, QuotesTextByEachDialectsRules) {
    // The cases show how the dialects differ. MySQL escapes a quote, a backslash, line breaks and
    // \x1a with backslashes, while the others double a quote and leave backslashes alone. SQLite
    // and SQL Server write a carriage return by joining char(13) or NCHAR(13) into the text. SQL
    // Server prefixes every piece with N and writes "$(x)" as two joined pieces, N'$' + N'(x)'.
    // The last case shows that an empty value is still written as quotes.
    const LiteralCase cases[] = {
        {"plain", "'plain'", "'plain'", "'plain'", "N'plain'"},
        {"O'Brien", "'O''Brien'", "'O\\'Brien'", "'O''Brien'", "N'O''Brien'"},
        {"C:\\new\\", "'C:\\new\\'", "'C:\\\\new\\\\'", "'C:\\new\\'", "N'C:\\new\\'"},
        {"say \"hi\"", "'say \"hi\"'", "'say \"hi\"'", "'say \"hi\"'", "N'say \"hi\"'"},
        {"a\nb\r\nc", "'a\nb\r\nc'", "'a\\nb\\r\\nc'", "'a\nb' || char(13) || '\nc'",
         "N'a\nb' + NCHAR(13) + N'\nc'"},
        {"\x1a", "'\x1a'", "'\\Z'", "'\x1a'", "N'\x1a'"},
        {"50% a_b; -- /*", "'50% a_b; -- /*'", "'50% a_b; -- /*'", "'50% a_b; -- /*'",
         "N'50% a_b; -- /*'"},
        {"$(x)", "'$(x)'", "'$(x)'", "'$(x)'", "N'$' + N'(x)'"},
        {"", "''", "''", "''", "N''"},
    };
    for (const LiteralCase& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Literal(TSqlDialect::PostgreSql, c.value), c.postgreSql);
        EXPECT_EQ(Literal(TSqlDialect::MySql, c.value), c.mySql);
        EXPECT_EQ(Literal(TSqlDialect::Sqlite, c.value), c.sqlite);
        EXPECT_EQ(Literal(TSqlDialect::SqlServer, c.value), c.sqlServer);
    }
}

// Both paths refuse a NUL byte with the same reason. Literal's message also names the column ("of
// value"); StringLiteral's has no column to name.
TEST(SqlDialect, EveryDialectRefusesNulNamingTheValueAndItsColumn) {
    const std::string withNul("a\0b", 3);
    for (const TSqlDialect dialect : AllDialects) {
        EXPECT_EQ(ErrorOf<TSqlError>([&] { Literal(dialect, withNul); }),
                  "the value \"a\\0b\" of value holds a NUL character, which no SQL output "
                  "writes (PostgreSQL text cannot hold one)")
            << DialectName(dialect);
        EXPECT_EQ(ErrorOf<TSqlError>([&] { StringLiteral(dialect, withNul); }),
                  "the value \"a\\0b\" holds a NUL character, which no SQL output writes "
                  "(PostgreSQL text cannot hold one)")
            << DialectName(dialect);
    }
}

// PostgreSQL and SQLite quote a name with double quotes, MySQL with backticks and SQL Server with
// brackets. Only the closing character is doubled, so "[x]" becomes "[[x]]]" while its "[" stays
// single. Reserved words such as select are quoted like any other name.
TEST(SqlDialect, QuotesEveryIdentifierAndDoublesItsQuoteCharacter) {
    struct Case {
        std::string name, postgreSql, mySql, sqlServer;
    };
    const Case cases[] = {
        {"people", "\"people\"", "`people`", "[people]"},
        {"given name", "\"given name\"", "`given name`", "[given name]"},
        {"a\"b", "\"a\"\"b\"", "`a\"b`", "[a\"b]"},
        {"back`tick", "\"back`tick\"", "`back``tick`", "[back`tick]"},
        {"[x]", "\"[x]\"", "`[x]`", "[[x]]]"},
        {"select", "\"select\"", "`select`", "[select]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::pair<TSqlDialect, std::string> quoted[] = {
            {TSqlDialect::PostgreSql, c.postgreSql},
            {TSqlDialect::Sqlite, c.postgreSql},
            {TSqlDialect::MySql, c.mySql},
            {TSqlDialect::SqlServer, c.sqlServer}};
        for (const auto& [dialect, name] : quoted) {
            // The name as the table's and as its column's.
            const std::string sql =
                Load(Settings(dialect, c.name), {{TField::GivenName, c.name}}, {{"x"}});
            const std::string insert = "INSERT INTO " + name + " (" + name + ") VALUES\n";
            EXPECT_NE(sql.find(insert), std::string::npos) << sql << "lacks " << insert;
        }
    }
}

// Both refusals happen when the format is made, before any row is rendered: an empty table name,
// and a column name holding a NUL byte. Each message shows the name with its NUL written as \0.
TEST(SqlDialect, RefusesEmptyIdentifiersAndNulNamingThem) {
    const std::vector<TColumn> nulColumn = {{TField::GivenName, std::string("peo\0ple", 7)}};
    for (const TSqlDialect dialect : AllDialects) {
        EXPECT_EQ(
            ErrorOf<TSqlError>([&] { MakeSqlFormat(PersonColumns, Settings(dialect, ""), 1); }),
            "the SQL name \"\" is empty: every table and column needs a name");
        EXPECT_EQ(ErrorOf<TSqlError>([&] { MakeSqlFormat(nulColumn, Settings(dialect), 1); }),
                  "the SQL name \"peo\\0ple\" holds a NUL character");
    }
}

// Integers are written bare. Dates get the DATE keyword in PostgreSQL and MySQL, and are written
// as plain quoted text in SQLite and SQL Server.
TEST(SqlDialect, WritesIntegersBareAndDatesAsEachDialectsDate) {
    constexpr TField Integer = TField::Age, Date = TField::Birthdate, Text = TField::GivenName;
    EXPECT_EQ(Literal(TSqlDialect::PostgreSql, "42", Integer), "42");
    EXPECT_EQ(Literal(TSqlDialect::SqlServer, "-7", Integer), "-7");
    EXPECT_EQ(Literal(TSqlDialect::PostgreSql, "1990-01-31", Date), "DATE '1990-01-31'");
    EXPECT_EQ(Literal(TSqlDialect::MySql, "1990-01-31", Date), "DATE '1990-01-31'");
    EXPECT_EQ(Literal(TSqlDialect::Sqlite, "1990-01-31", Date), "'1990-01-31'");
    EXPECT_EQ(Literal(TSqlDialect::SqlServer, "1990-01-31", Date), "'1990-01-31'");
    EXPECT_EQ(Literal(TSqlDialect::MySql, "it's", Text), "'it\\'s'");
}

TEST(SqlDialect, RefusesValuesThatAreNotOfTheirColumnsType) {
    // A value of an integer field must be digits with an optional minus sign: every listed form,
    // from an empty value to hex, throws.
    for (const std::string bad : {"", "-", "4 2", "42a", "1e3", "0x10"})
        EXPECT_THROW(Literal(TSqlDialect::PostgreSql, bad, TField::Age), TSqlError) << bad;
    // A date must be exactly YYYY-MM-DD, with two-digit month and day and nothing after it.
    for (const std::string bad : {"", "1990-1-31", "1990/01/31", "31-01-1990", "1990-01-31 "})
        EXPECT_THROW(Literal(TSqlDialect::MySql, bad, TField::Birthdate), TSqlError) << bad;
    EXPECT_EQ(
        ErrorOf<TSqlError>([] { Literal(TSqlDialect::MySql, "1990-1-31", TField::Birthdate); }),
        "the value \"1990-1-31\" is not a date (YYYY-MM-DD)");
}

// The types a schema's tables add: literals, typed column declarations and
// the constraints of CREATE TABLE.
TEST(SqlDialect, WritesTheSchemaTypesAndConstraints) {
    EXPECT_EQ(ValueLiteral(TSqlDialect::PostgreSql, TColumnType::Decimal, "-12.50"), "-12.50");
    // SQLite would read a bare decimal as a double.
    EXPECT_EQ(ValueLiteral(TSqlDialect::Sqlite, TColumnType::Decimal, "12.50"), "'12.50'");
    EXPECT_EQ(ValueLiteral(TSqlDialect::MySql, TColumnType::Timestamp, "2026-01-02 03:04:05"),
              "TIMESTAMP '2026-01-02 03:04:05'");
    // A decimal with two points is refused, and so is a timestamp given without its time.
    EXPECT_THROW(ValueLiteral(TSqlDialect::PostgreSql, TColumnType::Decimal, "1.2.3"), TSqlError);
    EXPECT_THROW(ValueLiteral(TSqlDialect::PostgreSql, TColumnType::Timestamp, "2026-01-02"),
                 TSqlError);

    TTableColumn id("id", TColumnType::BigInteger);
    id.notNull = id.primaryKey = true;
    TTableColumn code("code", TColumnType::Text);
    code.unique = true;
    TTableColumn parent("parent", TColumnType::Text);
    parent.referencesTable = "parents";
    parent.referencesColumn = "code";
    TTableColumn amount("amount", TColumnType::Decimal);
    amount.precision = 20;
    amount.scale = 4;
    const std::vector<TTableColumn> columns = {id, code, parent, amount};
    // The suffix expected on MySQL text columns that are unique or a reference, as code and parent
    // are here. Unindexed TEXT columns in the whole-load test have no such suffix.
    const std::string binary =
        " /*M!100202 COLLATE utf8mb4_nopad_bin */ /*!80017 COLLATE utf8mb4_0900_bin */";
    EXPECT_EQ(CreateTable(TSqlDialect::MySql, "t", columns),
              "CREATE TABLE `t` (\n    `id` BIGINT NOT NULL,\n    `code` VARCHAR(255)" + binary +
                  ",\n    `parent` VARCHAR(255)" + binary +
                  ",\n    `amount` DECIMAL(20,4),\n    PRIMARY KEY (`id`),\n"
                  "    UNIQUE (`code`),\n    FOREIGN KEY (`parent`) REFERENCES `parents` (`code`)\n"
                  ") DEFAULT CHARSET=utf8mb4;\n");
    // More digits than a double holds: SQLite keeps them as text.
    EXPECT_EQ(SqlTypeName(TSqlDialect::Sqlite, amount), "TEXT");
    amount.precision = 15;
    EXPECT_EQ(SqlTypeName(TSqlDialect::Sqlite, amount), "NUMERIC");
}

// Text that is a key, unique or a reference is as long as its longest value
// and compared as bytes; what a server cannot index is refused up front.
TEST(SqlDialect, SizesIndexedTextByItsValuesAndRefusesWhatNoIndexHolds) {
    // Builds a text column k whose bound is measured from its longest value. It records
    // "s.yaml:4:7" as where it was declared, which refusals put at the start of their messages.
    const auto column = [](const std::string& longest, bool key, bool unique, bool reference) {
        TTableColumn text("k", TColumnType::Text);
        text.primaryKey = key;
        text.unique = unique;
        if (reference)
            text.referencesTable = text.referencesColumn = "p";
        text.textBound = TTextBound::Of(longest);
        text.declaredAt = "s.yaml:4:7";
        return text;
    };
    const std::string binary =
        " /*M!100202 COLLATE utf8mb4_nopad_bin */ /*!80017 COLLATE utf8mb4_0900_bin */";
    const std::string emoji = "\xF0\x9F\x98\x80"; // one character, two UTF-16 units
    // MySQL sizes text in characters, so "é" plus the emoji is VARCHAR(2). SQL Server sizes it in
    // UTF-16 units, 1 + 2, so the same value is NVARCHAR(3). Only key, unique or reference text
    // gets a sized type and a binary collation; the same text without any of these is MEDIUMTEXT
    // or TEXT, or NVARCHAR(MAX) in SQL Server.
    const struct {
        TSqlDialect dialect;
        TTableColumn column;
        std::string type;
    } types[] = {
        {TSqlDialect::MySql, column("abc", true, false, false), "VARCHAR(3)" + binary},
        {TSqlDialect::MySql, column("é" + emoji, false, true, false), "VARCHAR(2)" + binary},
        {TSqlDialect::MySql, column(std::string(768, 'x'), true, false, false),
         "VARCHAR(768)" + binary},
        // Longer unique text MariaDB keeps apart by a hash of it.
        {TSqlDialect::MySql, column(std::string(5000, 'x'), false, true, false), "TEXT" + binary},
        {TSqlDialect::MySql, column(std::string(70000, 'x'), false, false, false), "MEDIUMTEXT"},
        {TSqlDialect::MySql, column(std::string(5000, 'x'), false, false, false), "TEXT"},
        {TSqlDialect::SqlServer, column("é" + emoji, true, false, false),
         "NVARCHAR(3) COLLATE Latin1_General_100_BIN2"},
        {TSqlDialect::SqlServer, column("abc", false, false, false), "NVARCHAR(MAX)"},
        {TSqlDialect::PostgreSql, column(std::string(5000, 'x'), true, false, false), "TEXT"},
        {TSqlDialect::Sqlite, column("abc", false, true, false), "TEXT"},
    };
    for (const auto& [dialect, text, type] : types) {
        EXPECT_EQ(SqlTypeName(dialect, text), type) << DialectName(dialect);
        // Every column in the table of types must also pass the check for index limits.
        EXPECT_NO_THROW(RefuseUnindexable(dialect, "t", text)) << type;
    }
    // A unique column whose values differ only in trailing spaces passes in MySQL but is refused
    // for SQL Server below.
    TTableColumn twins = column("x", false, true, false);
    twins.spaceTwins = true;
    EXPECT_NO_THROW(RefuseUnindexable(TSqlDialect::MySql, "t", twins));
    // The limits tested are one past MySQL's 768 characters for a primary or foreign key, and past
    // SQL Server's 450 UTF-16 units for a primary key and 850 for a unique column. These refusals
    // throw TSchemaError, not TSqlError, and begin with the column's declared place.
    const struct {
        TSqlDialect dialect;
        TTableColumn column;
        std::string message;
    } refused[] = {
        {TSqlDialect::MySql, column(std::string(769, 'x'), true, false, false),
         "s.yaml:4:7: t.k holds up to 769 characters, but MySQL indexes at most 768 of a primary "
         "key"},
        {TSqlDialect::MySql, column(std::string(769, 'x'), false, false, true),
         "s.yaml:4:7: t.k holds up to 769 characters, but MySQL indexes at most 768 of a foreign "
         "key"},
        {TSqlDialect::SqlServer, column(std::string(451, 'x'), true, false, false),
         "s.yaml:4:7: t.k holds up to 451 UTF-16 units, but SQL Server indexes at most 450 of a "
         "primary key"},
        {TSqlDialect::SqlServer, column(std::string(851, 'x'), false, true, false),
         "s.yaml:4:7: t.k holds up to 851 UTF-16 units, but SQL Server indexes at most 850 of a "
         "unique column"},
        {TSqlDialect::SqlServer, twins,
         "s.yaml:4:7: t.k has values that differ only in trailing spaces, which SQL Server takes "
         "for one value in a unique column"},
    };
    for (const auto& [dialect, text, message] : refused) {
        const std::string error =
            ErrorOf<TSchemaError>([&] { RefuseUnindexable(dialect, "t", text); });
        EXPECT_EQ(error, message);
    }
}

// The whole load of each dialect: session settings, one transaction around
// the rows, the table (before the transaction in MySQL, which commits at
// CREATE TABLE), typed columns and batches of multi-row INSERTs.
TEST(SqlDialect, WritesTheWholeLoadOfEachDialect) {
    // Three rows at a batch of 2 give one INSERT of two rows and one of a single row. The second
    // row's apostrophe shows each dialect's quoting within a whole script.
    const TRows rows = {
        {"Zoë", "35", "1990-01-31"}, {"O'Brien", "7", "2018-12-01"}, {"Ann", "80", "1946-02-28"}};
    const struct {
        TSqlSettings settings;
        std::string sql;
    } cases[] = {
        {Settings(TSqlDialect::PostgreSql, "my people", true, 2),
         "SET client_encoding = 'UTF8';\nSET standard_conforming_strings = on;\nBEGIN;\n"
         "CREATE TABLE \"my people\" (\n    \"given_name\" TEXT,\n    \"age\" INTEGER,\n"
         "    \"birthdate\" DATE\n);\n"
         "INSERT INTO \"my people\" (\"given_name\", \"age\", \"birthdate\") VALUES\n"
         "('Zoë', 35, DATE '1990-01-31'),\n('O''Brien', 7, DATE '2018-12-01');\n"
         "INSERT INTO \"my people\" (\"given_name\", \"age\", \"birthdate\") VALUES\n"
         "('Ann', 80, DATE '1946-02-28');\nCOMMIT;\n"},
        {Settings(TSqlDialect::MySql, "my people", true, 2),
         "SET NAMES utf8mb4;\n"
         "SET @tavrinel_sql_mode = @@SESSION.sql_mode;\n"
         "SET SESSION sql_mode = 'STRICT_ALL_TABLES';\n"
         "CREATE TABLE `my people` (\n    `given_name` TEXT,\n    `age` INT,\n"
         "    `birthdate` DATE\n) DEFAULT CHARSET=utf8mb4;\nSTART TRANSACTION;\n"
         "INSERT INTO `my people` (`given_name`, `age`, `birthdate`) VALUES\n"
         "('Zoë', 35, DATE '1990-01-31'),\n('O\\'Brien', 7, DATE '2018-12-01');\n"
         "INSERT INTO `my people` (`given_name`, `age`, `birthdate`) VALUES\n"
         "('Ann', 80, DATE '1946-02-28');\nCOMMIT;\n"
         "SET SESSION sql_mode = @tavrinel_sql_mode;\n"},
        {Settings(TSqlDialect::Sqlite, "my people", true, 2),
         "BEGIN;\n"
         "CREATE TABLE \"my people\" (\n    \"given_name\" TEXT,\n    \"age\" INTEGER,\n"
         "    \"birthdate\" TEXT\n);\n"
         "INSERT INTO \"my people\" (\"given_name\", \"age\", \"birthdate\") VALUES\n"
         "('Zoë', 35, '1990-01-31'),\n('O''Brien', 7, '2018-12-01');\n"
         "INSERT INTO \"my people\" (\"given_name\", \"age\", \"birthdate\") VALUES\n"
         "('Ann', 80, '1946-02-28');\nCOMMIT;\n"},
        {Settings(TSqlDialect::SqlServer, "my people", true, 2),
         "SET NOCOUNT ON;\nSET XACT_ABORT ON;\nBEGIN TRANSACTION;\n"
         "CREATE TABLE [my people] (\n    [given_name] NVARCHAR(MAX),\n    [age] INT,\n"
         "    [birthdate] DATE\n);\n"
         "INSERT INTO [my people] ([given_name], [age], [birthdate]) VALUES\n"
         "(N'Zoë', 35, '1990-01-31'),\n(N'O''Brien', 7, '2018-12-01');\n"
         "INSERT INTO [my people] ([given_name], [age], [birthdate]) VALUES\n"
         "(N'Ann', 80, '1946-02-28');\nCOMMIT TRANSACTION;\n"},
        {Settings(TSqlDialect::SqlServer),
         "SET NOCOUNT ON;\nSET XACT_ABORT ON;\nBEGIN TRANSACTION;\n"
         "INSERT INTO [people] ([given_name], [age], [birthdate]) VALUES\n"
         "(N'Zoë', 35, '1990-01-31'),\n(N'O''Brien', 7, '2018-12-01'),\n"
         "(N'Ann', 80, '1946-02-28');\nCOMMIT TRANSACTION;\n"},
    };
    // The last case, with default settings, writes no CREATE TABLE, and its batch of 500 holds all
    // three rows in one INSERT.
    for (const auto& c : cases) {
        SCOPED_TRACE(DialectName(c.settings.dialect));
        EXPECT_EQ(Load(c.settings, PersonColumns, rows), c.sql);
    }
}

TEST(SqlDialect, SqlServerTakesAtMostAThousandRowsPerInsert) {
    // Asked for batches of 5,000: the number of INSERTs the rows take.
    const auto inserts = [](TSqlDialect dialect, std::size_t rows) {
        const std::string sql = Load(Settings(dialect, "people", false, 5000), PersonColumns,
                                     TRows(rows, {"Ann", "30", "1995-05-05"}));
        std::size_t count = 0;
        for (std::size_t at = 0; (at = sql.find("INSERT INTO", at)) != std::string::npos; ++at)
            ++count;
        return count;
    };
    // Even when asked for 5,000, SQL Server puts at most 1,000 rows in each INSERT: 1,001 rows
    // take 2 INSERTs and 2,500 rows take 3 (1,000 + 1,000 + 500). PostgreSQL keeps all 2,500 in
    // one.
    EXPECT_EQ(inserts(TSqlDialect::SqlServer, 1000), 1u);
    EXPECT_EQ(inserts(TSqlDialect::SqlServer, 1001), 2u);
    EXPECT_EQ(inserts(TSqlDialect::SqlServer, 2500), 3u);
    EXPECT_EQ(inserts(TSqlDialect::PostgreSql, 2500), 1u);
}

TEST(SqlDialect, RefusesATableWithoutColumns) {
    EXPECT_EQ(
        ErrorOf<TSqlError>([] { Load(Settings(TSqlDialect::Sqlite, "people", true), {}, {}); }),
        "the table \"people\" needs at least one column");
}

// The SQLite library itself parses what the SQLite dialect writes.
class SqliteReadsItsDialect : public ::testing::Test {
protected:
    // Each test gets its own empty in-memory database, owned by db_ through DatabaseHandle.
    void SetUp() override {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(":memory:", &raw), SQLITE_OK);
        db_.reset(raw);
    }

    void Run(const std::string& script) {
        char* error = nullptr;
        // Runs every statement of the script. On failure SQLite allocates `error`, which is copied
        // and then freed before the assertion, because a failed ASSERT returns from Run at once.
        const int rc = sqlite3_exec(db_.get(), script.c_str(), nullptr, nullptr, &error);
        const std::string message = error ? error : "";
        sqlite3_free(error);
        ASSERT_EQ(rc, SQLITE_OK) << message << "\n" << script;
    }

    // Every row as its values' text, with each value's storage class.
    std::vector<std::vector<std::string>> Rows(const std::string& sql) {
        // The statement is owned by StatementHandle from here on, so it is finalized on every
        // return.
        sqlite3_stmt* raw = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_.get(), sql.c_str(), -1, &raw, nullptr), SQLITE_OK);
        const StatementHandle statement(raw);
        std::vector<std::vector<std::string>> rows;
        while (sqlite3_step(raw) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int i = 0; i < sqlite3_column_count(raw); ++i)
                row.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(raw, i)),
                                 sqlite3_column_bytes(raw, i));
            rows.push_back(row);
        }
        return rows;
    }

    DatabaseHandle db_;
};

TEST_F(SqliteReadsItsDialect, EveryNastyValueUnderNastyNames) {
    // Column names hold an apostrophe, double quotes and a space, and the table's name holds
    // quotes, a semicolon and a comment marker. All of them must survive quoting.
    const std::vector<TColumn> columns = {{TField::GivenName, "it's \"text\""},
                                          {TField::Age, "age"},
                                          {TField::Birthdate, "birth date"}};
    TRows rows;
    for (std::size_t i = 0; i < NastyValues.size(); ++i)
        rows.push_back({NastyValues[i], std::to_string(i), "2000-02-29"});
    // Batches of two rows, so that INSERTs end both full and short.
    Run(Load(Settings(TSqlDialect::Sqlite, "my \"people\"; --", true, 2), columns, rows));

    const auto stored =
        Rows("SELECT \"it's \"\"text\"\"\", typeof(age), age, typeof(\"birth date\"), "
             "\"birth date\" FROM \"my \"\"people\"\"; --\" ORDER BY rowid");
    ASSERT_EQ(stored.size(), NastyValues.size());
    for (std::size_t i = 0; i < stored.size(); ++i) {
        EXPECT_EQ(stored[i][0], NastyValues[i]);
        // typeof shows that the age was stored as an integer and the date as text, not only that
        // the text reads back the same.
        EXPECT_EQ(stored[i][1], "integer");
        EXPECT_EQ(stored[i][2], std::to_string(i));
        EXPECT_EQ(stored[i][3], "text");
        EXPECT_EQ(stored[i][4], "2000-02-29");
    }
}

TEST_F(SqliteReadsItsDialect, IdentifiersThatNeedQuoting) {
    for (const std::string name : {"a\"b", "with space", "\"", "select", "--", "/*", "1st"}) {
        SCOPED_TRACE(name);
        Run(Load(Settings(TSqlDialect::Sqlite, name, true), {{TField::GivenName, name}}, {{name}}));
        const auto rows =
            Rows("SELECT name FROM pragma_table_info(" + Literal(TSqlDialect::Sqlite, name) + ")");
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][0], name);
        // The table is dropped by its name as QuoteIdentifier writes it, so that function is
        // checked on the same names too.
        Run("DROP TABLE " + QuoteIdentifier(TSqlDialect::Sqlite, name) + ";");
    }
}

} // namespace
} // namespace tavrinel::engine
