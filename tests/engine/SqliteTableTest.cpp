#include "engine/output/SqliteTable.h"

#include "support/ErrorOf.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tavrinel::engine {
namespace {

using tavrinel::testing::ErrorOf;

const std::vector<TTableColumn> PersonColumns = {{"given_name", TColumnType::Text},
                                                 {"surname", TColumnType::Text},
                                                 {"age", TColumnType::Integer},
                                                 {"birthdate", TColumnType::Date}};

class SqliteTableWriter : public ::testing::Test {
protected:
    std::string Path() const { return dir_.filePath("out.sqlite").toStdString(); }

    void Write(const std::vector<std::vector<std::string_view>>& rows,
               TExistingTable existing = TExistingTable::Refuse,
               const std::vector<TTableColumn>& columns = PersonColumns) {
        TSqliteTableWriter writer(Path(), "people", columns, existing);
        for (const auto& row : rows)
            writer.Insert(row);
        writer.Commit();
    }

    // The rows of a query, each value as "type:text", read through a
    // connection of its own.
    std::vector<std::string> Read(const std::string& sql) const {
        sqlite3* raw = nullptr;
        sqlite3_open_v2(Path().c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
        const DatabaseHandle db(raw);
        sqlite3_stmt* rawStatement = nullptr;
        if (sqlite3_prepare_v2(raw, sql.c_str(), -1, &rawStatement, nullptr) != SQLITE_OK)
            return {std::string("error: ") + sqlite3_errmsg(raw)};
        const StatementHandle statement(rawStatement);
        std::vector<std::string> rows;
        while (sqlite3_step(rawStatement) == SQLITE_ROW) {
            std::string row;
            for (int i = 0; i < sqlite3_column_count(rawStatement); ++i) {
                static const char* const Types[] = {"", "int", "real", "text", "blob", "null"};
                row +=
                    std::string(i ? "|" : "") + Types[sqlite3_column_type(rawStatement, i)] + ":" +
                    std::string(reinterpret_cast<const char*>(sqlite3_column_text(rawStatement, i)),
                                sqlite3_column_bytes(rawStatement, i));
            }
            rows.push_back(row);
        }
        return rows;
    }

    std::vector<std::string> StoredPeople() const {
        return Read("SELECT given_name, surname, age, birthdate FROM people ORDER BY rowid");
    }

    QTemporaryDir dir_;
};

TEST_F(SqliteTableWriter, StoresTextAgesAsIntegersAndDatesAsIsoText) {
    Write({{"Zoë", "O'Brien; --", "35", "1990-01-31"},
           {"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", "tab\tand\nline \xF0\x9F\x98\x80", "7",
            "2018-12-01"}});
    EXPECT_EQ(StoredPeople(),
              (std::vector<std::string>{
                  "text:Zoë|text:O'Brien; --|int:35|text:1990-01-31",
                  "text:\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D|text:tab\tand\nline \xF0\x9F\x98\x80|"
                  "int:7|text:2018-12-01"}));
}

// A run into a file whose table already holds a row: what each choice for
// the existing table does, and that a refusal leaves the table as it was.
TEST_F(SqliteTableWriter, WritingIntoAFileThatHasTheTable) {
    using enum TExistingTable;
    const std::string ann = "text:Ann|text:Lee|int:30|text:1995-05-05";
    const std::vector<TTableColumn> reordered = {PersonColumns[3], PersonColumns[2],
                                                 PersonColumns[1], PersonColumns[0]};
    const std::vector<TTableColumn> names = {{"given_name", TColumnType::Text},
                                             {"surname", TColumnType::Text}};
    const std::vector<TTableColumn> name = {{"name", TColumnType::Text}};
    const struct {
        const char* what;
        TExistingTable existing;
        std::vector<TTableColumn> columns;
        std::vector<std::vector<std::string_view>> rows;
        std::string shownPath;
        std::string error;
        std::vector<std::string> stored;
    } cases[] = {
        {"refused",
         Refuse,
         PersonColumns,
         {{"Bob", "Ray", "40", "1985-05-05"}},
         "",
         "table \"people\" already exists in " + Path() + "; add --append or --replace",
         {ann}},
        {"refused, naming the file the user gave",
         Refuse,
         PersonColumns,
         {},
         "out.db",
         "table \"people\" already exists in out.db; add --append or --replace",
         {ann}},
        {"appended to under the same columns in any order",
         Append,
         reordered,
         {{"1985-05-05", "40", "Ray", "Bob"}},
         "",
         "(no error)",
         {ann, "text:Bob|text:Ray|int:40|text:1985-05-05"}},
        {"not appended to under other columns",
         Append,
         names,
         {{"Bob", "Ray"}},
         "",
         "table \"people\" in " + Path() +
             " has the columns given_name, surname, age, birthdate, not given_name, surname; "
             "add --replace or choose another --table",
         {ann}},
        {"replaced with the new columns",
         Replace,
         name,
         {{"Bob Ray"}},
         "",
         "(no error)",
         {"text:Bob Ray"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(QString::fromStdString(Path()));
        Write({{"Ann", "Lee", "30", "1995-05-05"}});
        EXPECT_EQ(ErrorOf<TSqlError>([&] {
                      TSqliteTableWriter writer(Path(), "people", c.columns, c.existing,
                                                c.shownPath);
                      for (const auto& row : c.rows)
                          writer.Insert(row);
                      writer.Commit();
                  }),
                  c.error);
        EXPECT_EQ(Read("SELECT * FROM people ORDER BY rowid"), c.stored);
    }
}

TEST_F(SqliteTableWriter, RollsBackWithoutCommit) {
    {
        TSqliteTableWriter writer(Path(), "people", PersonColumns, TExistingTable::Refuse);
        writer.Insert({"Ann", "Lee", "30", "1995-05-05"});
    }
    EXPECT_EQ(Read("SELECT count(*) FROM sqlite_schema"), std::vector<std::string>{"int:0"});

    Write({{"Ann", "Lee", "30", "1995-05-05"}});
    {
        TSqliteTableWriter writer(Path(), "people", {{"name", TColumnType::Text}},
                                  TExistingTable::Replace);
        writer.Insert({"Bob Ray"});
    }
    EXPECT_EQ(StoredPeople(), std::vector<std::string>{"text:Ann|text:Lee|int:30|text:1995-05-05"});
}

TEST_F(SqliteTableWriter, RefusesRowsThatDoNotFit) {
    TSqliteTableWriter writer(Path(), "people", PersonColumns, TExistingTable::Refuse);
    EXPECT_EQ(ErrorOf<TSqlError>([&] {
                  writer.Insert({"Ann", "Lee", "thirty", "1995-05-05"});
              }),
              "the value \"thirty\" is not a whole number");
    EXPECT_EQ(ErrorOf<TSqlError>([&] {
                  writer.Insert({"Ann", "Lee"});
              }),
              "a row has 2 values for 4 columns");
}

TEST_F(SqliteTableWriter, SaysWhyAFileCannotBeOpened) {
    const std::string missing = dir_.filePath("no/such/folder/out.sqlite").toStdString();
    EXPECT_EQ(ErrorOf<TSqlError>([&] {
                  TSqliteTableWriter(missing, "people", PersonColumns, TExistingTable::Refuse);
              }),
              missing + ": cannot be opened: unable to open database file");
}

} // namespace
} // namespace tavrinel::engine
