#pragma once

// The formats of a schema run's tables.

#include "Format.h"
#include "SqlDialect.h"
#include "engine/model/Block.h"
#include "engine/model/ColumnTypes.h"

#include <memory>
#include <string>
#include <vector>

namespace tavrinel::engine {

// Bytes of one table in one format, row by row.
class TTableFormat {
public:
    virtual ~TTableFormat() = default;
    // Before the table's first row and after its last.
    virtual std::string Head(const TTableShape&) const { return {}; }
    virtual std::string Tail(const TTableShape&) const { return {}; }
    // Row `index` of the table, whose values begin at value `first` of `rows`.
    virtual void Row(std::string& out, const TTableShape& table, const TBlock& rows,
                     std::size_t first, std::uint64_t index) const = 0;
};

std::unique_ptr<TTableFormat> MakeTableFormat(TOutputFormat format, TJsonLayout jsonLayout,
                                              const TSqlSettings& sql, const TCsvSettings& csv);
// A script's opening: its session settings, every table created parents
// first, the transaction begun; and its end.
std::string SchemaScriptHead(TSqlDialect dialect, const std::vector<TTableShape>& tables);
std::string SchemaScriptTail(TSqlDialect dialect);

} // namespace tavrinel::engine
