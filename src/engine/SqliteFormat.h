#pragma once

// Records as rows of a SQLite table: the threads hand over each record's
// values as they are, and the writing thread binds them to one prepared INSERT.

#include "Fields.h"
#include "Format.h"
#include "OrderedWriter.h"
#include "SqliteTable.h"

#include <vector>

namespace tavrinel::engine {

// A table's columns, typed as the field table types them.
std::vector<TSqlColumn> SqlColumnsOf(const std::vector<TColumn>& columns);

// Takes the blocks the values format makes and inserts their records.
class TSqliteSink final : public TBlockSink {
public:
    TSqliteSink(TSqliteTableWriter& writer, std::size_t columns)
        : writer_(writer), values_(columns) {}
    void Write(std::string_view bytes) override;
    void Write(const TBlock& block) override;

private:
    TSqliteTableWriter& writer_;
    std::vector<std::string_view> values_;
};

} // namespace tavrinel::engine
