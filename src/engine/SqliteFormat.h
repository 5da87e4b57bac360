#pragma once

#include "Engine.h"
#include "Format.h"
#include "SqliteTable.h"

#include <memory>

namespace tavrinel::engine {

// Records for a SQLite table: the threads hand over each record's values as
// they are, and the writing thread binds them to one prepared INSERT.
std::unique_ptr<TFormat> MakeSqliteFormat();

// The SQL type of a field's values, and a table's columns typed so.
TColumnType SqlTypeOf(TValueType type);
std::vector<TSqlColumn> SqlColumnsOf(const std::vector<TColumn>& columns);

// Takes the blocks the SQLite format makes and inserts their records.
class TSqliteSink final : public TByteSink {
public:
    TSqliteSink(TSqliteTableWriter& writer, std::size_t columns)
        : writer_(writer), values_(columns) {}
    void Write(std::string_view bytes) override;

private:
    TSqliteTableWriter& writer_;
    std::vector<std::string_view> values_;
};

} // namespace tavrinel::engine
