#pragma once

// A table of a SQLite file written row by row in one transaction.

#include "RecordTarget.h"
#include "engine/formats/SqlDialect.h"
#include "store/SqliteHandles.h"

#include <string>
#include <string_view>
#include <vector>

namespace tavrinel::engine {

// What to do when the table is already in the file.
enum class TExistingTable { Refuse, Append, Replace };

// Writes rows straight into a table of a SQLite file, all in one transaction:
// Commit() makes them part of the file, destruction without it rolls back.
class TSqliteTableWriter final : public TRecordTarget {
public:
    // Opens the file at `path`, creating it if need be. An existing table is
    // refused (an error naming --append and --replace), appended to (its
    // columns must have the records' names) or dropped and made anew.
    // `shownPath` is the file name errors give, when `path` is a temporary
    // copy of it; empty means `path`.
    TSqliteTableWriter(const std::string& path, const std::string& table,
                       const std::vector<TTableColumn>& columns, TExistingTable existing,
                       const std::string& shownPath = {});
    ~TSqliteTableWriter() override;
    TSqliteTableWriter(const TSqliteTableWriter&) = delete;
    TSqliteTableWriter& operator=(const TSqliteTableWriter&) = delete;

    // One row, its UTF-8 values in the order of the columns: Integer columns
    // are stored as integers, Date columns as ISO text; NULL where `nulls`
    // says so (empty: no NULL).
    void Insert(const std::vector<std::string_view>& values,
                const std::vector<bool>& nulls = {}) override;
    void Commit();

private:
    void Execute(const std::string& sql);
    [[noreturn]] void Fail(const std::string& what) const;
    void PrepareTable(const std::string& table, TExistingTable existing);
    std::vector<std::string> ExistingColumns(const std::string& table);
    void BindValue(int index, TColumnType type, std::string_view value);

    std::string shownPath_;
    std::vector<TTableColumn> columns_;
    DatabaseHandle db_;
    StatementHandle insert_;
    bool open_ = false;
};

} // namespace tavrinel::engine
