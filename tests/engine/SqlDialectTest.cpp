#include "engine/SqlDialect.h"

#include "store/SqliteHandles.h"
#include "support/ErrorOf.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tavrinel::engine {
namespace {

using tavrinel::testing::ErrorOf;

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

struct LiteralCase {
    std::string value;
    std::string postgreSql;
    std::string mySql;
    std::string sqlite;
    std::string sqlServer;
};

TEST(SqlDialect, QuotesTextByEachDialectsRules) {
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
        EXPECT_EQ(StringLiteral(TSqlDialect::PostgreSql, c.value), c.postgreSql);
        EXPECT_EQ(StringLiteral(TSqlDialect::MySql, c.value), c.mySql);
        EXPECT_EQ(StringLiteral(TSqlDialect::Sqlite, c.value), c.sqlite);
        EXPECT_EQ(StringLiteral(TSqlDialect::SqlServer, c.value), c.sqlServer);
    }
}

TEST(SqlDialect, MySqlEscapesNulWhereTheOthersRefuseIt) {
    const std::string withNul("a\0b", 3);
    EXPECT_EQ(StringLiteral(TSqlDialect::MySql, withNul), "'a\\0b'");
    for (const TSqlDialect dialect :
         {TSqlDialect::PostgreSql, TSqlDialect::Sqlite, TSqlDialect::SqlServer})
        EXPECT_EQ(ErrorOf<TSqlError>([&] { StringLiteral(dialect, withNul); }),
                  "the value \"a\\0b\" holds a NUL character, which " +
                      std::string(DialectName(dialect)) + " text cannot hold");
}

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
        EXPECT_EQ(QuoteIdentifier(TSqlDialect::PostgreSql, c.name), c.postgreSql);
        EXPECT_EQ(QuoteIdentifier(TSqlDialect::Sqlite, c.name), c.postgreSql);
        EXPECT_EQ(QuoteIdentifier(TSqlDialect::MySql, c.name), c.mySql);
        EXPECT_EQ(QuoteIdentifier(TSqlDialect::SqlServer, c.name), c.sqlServer);
    }
}

TEST(SqlDialect, RefusesEmptyIdentifiersAndNulNamingThem) {
    for (const TSqlDialect dialect : AllDialects) {
        EXPECT_EQ(ErrorOf<TSqlError>([&] { QuoteIdentifier(dialect, ""); }),
                  "the SQL name \"\" is empty: every table and column needs a name");
        EXPECT_EQ(ErrorOf<TSqlError>([&] { QuoteIdentifier(dialect, std::string("peo\0ple", 7)); }),
                  "the SQL name \"peo\\0ple\" holds a NUL character");
    }
}

TEST(SqlDialect, WritesIntegersBareAndDatesAsEachDialectsDate) {
    EXPECT_EQ(ValueLiteral(TSqlDialect::PostgreSql, TColumnType::Integer, "42"), "42");
    EXPECT_EQ(ValueLiteral(TSqlDialect::SqlServer, TColumnType::Integer, "-7"), "-7");
    EXPECT_EQ(ValueLiteral(TSqlDialect::PostgreSql, TColumnType::Date, "1990-01-31"),
              "DATE '1990-01-31'");
    EXPECT_EQ(ValueLiteral(TSqlDialect::MySql, TColumnType::Date, "1990-01-31"),
              "DATE '1990-01-31'");
    EXPECT_EQ(ValueLiteral(TSqlDialect::Sqlite, TColumnType::Date, "1990-01-31"), "'1990-01-31'");
    EXPECT_EQ(ValueLiteral(TSqlDialect::SqlServer, TColumnType::Date, "1990-01-31"),
              "'1990-01-31'");
    EXPECT_EQ(ValueLiteral(TSqlDialect::MySql, TColumnType::Text, "it's"), "'it\\'s'");
}

TEST(SqlDialect, RefusesValuesThatAreNotOfTheirColumnsType) {
    for (const std::string bad : {"", "-", "4 2", "42a", "1e3", "0x10"})
        EXPECT_THROW(ValueLiteral(TSqlDialect::PostgreSql, TColumnType::Integer, bad), TSqlError)
            << bad;
    for (const std::string bad : {"", "1990-1-31", "1990/01/31", "31-01-1990", "1990-01-31 "})
        EXPECT_THROW(ValueLiteral(TSqlDialect::MySql, TColumnType::Date, bad), TSqlError) << bad;
    EXPECT_EQ(ErrorOf<TSqlError>(
                  [] { ValueLiteral(TSqlDialect::MySql, TColumnType::Date, "1990-1-31"); }),
              "the value \"1990-1-31\" is not a date (YYYY-MM-DD)");
}

const std::vector<TSqlColumn> PersonColumns = {{"given_name", TColumnType::Text},
                                               {"age", TColumnType::Integer},
                                               {"birthdate", TColumnType::Date}};

TEST(SqlDialect, WritesTheStatementsOfEachDialect) {
    EXPECT_EQ(CreateTable(TSqlDialect::PostgreSql, "people", PersonColumns),
              "CREATE TABLE \"people\" (\n    \"given_name\" TEXT,\n    \"age\" INTEGER,\n"
              "    \"birthdate\" DATE\n);\n");
    EXPECT_EQ(CreateTable(TSqlDialect::MySql, "people", PersonColumns),
              "CREATE TABLE `people` (\n    `given_name` TEXT,\n    `age` INT,\n"
              "    `birthdate` DATE\n) DEFAULT CHARSET=utf8mb4;\n");
    EXPECT_EQ(CreateTable(TSqlDialect::Sqlite, "people", PersonColumns),
              "CREATE TABLE \"people\" (\n    \"given_name\" TEXT,\n    \"age\" INTEGER,\n"
              "    \"birthdate\" TEXT\n);\n");
    EXPECT_EQ(CreateTable(TSqlDialect::SqlServer, "people", PersonColumns),
              "CREATE TABLE [people] (\n    [given_name] NVARCHAR(MAX),\n    [age] INT,\n"
              "    [birthdate] DATE\n);\n");
    EXPECT_EQ(InsertHead(TSqlDialect::SqlServer, "my people", PersonColumns),
              "INSERT INTO [my people] ([given_name], [age], [birthdate]) VALUES\n");
    EXPECT_EQ(ValuesRow(TSqlDialect::SqlServer, PersonColumns, {"Zoë", "35", "1990-01-31"}),
              "(N'Zoë', 35, '1990-01-31')");
    EXPECT_EQ(BeginTransaction(TSqlDialect::MySql), "START TRANSACTION;\n");
    EXPECT_EQ(BeginTransaction(TSqlDialect::SqlServer), "BEGIN TRANSACTION;\n");
    EXPECT_EQ(CommitTransaction(TSqlDialect::PostgreSql), "COMMIT;\n");
    EXPECT_EQ(SessionPreamble(TSqlDialect::MySql), "SET NAMES utf8mb4;\n");
    EXPECT_EQ(MaxBatchRows(TSqlDialect::SqlServer), 1000u);
    EXPECT_THROW(ValuesRow(TSqlDialect::Sqlite, PersonColumns, {"one"}), TSqlError);
    EXPECT_THROW(CreateTable(TSqlDialect::Sqlite, "people", {}), TSqlError);
}

TEST(SqlDialect, StartsTheLoadSoThatTheRowsAreInsideTheTransaction) {
    const std::vector<TSqlColumn> columns = {{"name", TColumnType::Text}};
    EXPECT_EQ(LoadStart(TSqlDialect::PostgreSql, "people", columns, true),
              "SET client_encoding = 'UTF8';\nSET standard_conforming_strings = on;\nBEGIN;\n"
              "CREATE TABLE \"people\" (\n    \"name\" TEXT\n);\n");
    EXPECT_EQ(LoadStart(TSqlDialect::MySql, "people", columns, true),
              "SET NAMES utf8mb4;\nCREATE TABLE `people` (\n    `name` TEXT\n) DEFAULT "
              "CHARSET=utf8mb4;\nSTART TRANSACTION;\n");
    EXPECT_EQ(LoadStart(TSqlDialect::SqlServer, "people", columns, false),
              "SET NOCOUNT ON;\nSET XACT_ABORT ON;\nBEGIN TRANSACTION;\n");
}

// The SQLite library itself parses what the SQLite dialect writes.
class SqliteReadsItsDialect : public ::testing::Test {
protected:
    void SetUp() override {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(":memory:", &raw), SQLITE_OK);
        db_.reset(raw);
    }

    void Run(const std::string& script) {
        char* error = nullptr;
        const int rc = sqlite3_exec(db_.get(), script.c_str(), nullptr, nullptr, &error);
        const std::string message = error ? error : "";
        sqlite3_free(error);
        ASSERT_EQ(rc, SQLITE_OK) << message << "\n" << script;
    }

    // Every row as its values' text, with each value's storage class.
    std::vector<std::vector<std::string>> Rows(const std::string& sql) {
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
    const std::vector<TSqlColumn> columns = {{"it's \"text\"", TColumnType::Text},
                                             {"age", TColumnType::Integer},
                                             {"birth date", TColumnType::Date}};
    const std::string table = "my \"people\"; --";
    constexpr auto D = TSqlDialect::Sqlite;
    std::string script = SessionPreamble(D) + BeginTransaction(D) + CreateTable(D, table, columns);
    // Batches of two rows, as the engine writes them.
    for (std::size_t i = 0; i < NastyValues.size(); ++i) {
        script += i % 2 == 0 ? InsertHead(D, table, columns) : ",\n";
        script += ValuesRow(D, columns, {NastyValues[i], std::to_string(i), "2000-02-29"});
        if (i % 2 == 1 || i + 1 == NastyValues.size())
            script += ";\n";
    }
    script += CommitTransaction(D);
    Run(script);

    const auto rows =
        Rows("SELECT \"it's \"\"text\"\"\", typeof(age), age, typeof(\"birth date\"), "
             "\"birth date\" FROM \"my \"\"people\"\"; --\" ORDER BY rowid");
    ASSERT_EQ(rows.size(), NastyValues.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i][0], NastyValues[i]);
        EXPECT_EQ(rows[i][1], "integer");
        EXPECT_EQ(rows[i][2], std::to_string(i));
        EXPECT_EQ(rows[i][3], "text");
        EXPECT_EQ(rows[i][4], "2000-02-29");
    }
}

TEST_F(SqliteReadsItsDialect, IdentifiersThatNeedQuoting) {
    for (const std::string name : {"a\"b", "with space", "\"", "select", "--", "/*", "1st"}) {
        SCOPED_TRACE(name);
        const std::vector<TSqlColumn> columns = {{name, TColumnType::Text}};
        Run(CreateTable(TSqlDialect::Sqlite, name, columns) +
            InsertHead(TSqlDialect::Sqlite, name, columns) +
            ValuesRow(TSqlDialect::Sqlite, columns, {name}) + ";\n");
        const auto rows = Rows("SELECT name FROM pragma_table_info(" +
                               StringLiteral(TSqlDialect::Sqlite, name) + ")");
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][0], name);
        Run("DROP TABLE " + QuoteIdentifier(TSqlDialect::Sqlite, name) + ";");
    }
}

} // namespace
} // namespace tavrinel::engine
