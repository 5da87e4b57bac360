#include "Formats.h"

#include <algorithm>

namespace tavrinel::engine {

namespace {

// Multi-row INSERTs. Batches are counted from the table's first row, so a
// shard's statements fit its neighbours' and a table's are the same however
// it is split.
class TSqlFormat final : public TFormat {
public:
    TSqlFormat(const TTableShape& table, const TSqlSettings& settings)
        : dialect_(settings.dialect),
          batch_(std::min<std::uint64_t>(settings.batch, MaxBatchRows(dialect_))),
          count_(table.count), insertHead_(InsertHead(dialect_, table.name, table.columns)) {
        for (const TTableColumn& column : table.columns) {
            prefixes_.push_back(prefixes_.empty() ? "" : ", ");
            names_.push_back(column.name);
            types_.push_back(column.type);
        }
    }

    void RenderTo(std::string& out, std::string_view value, std::size_t column) const override {
        if (value.find('\0') != std::string_view::npos)
            RefuseNul(value, names_[column]);
        out += ValueLiteral(dialect_, types_[column], value);
    }
    void RenderNull(std::string& out, std::size_t) const override { out += "NULL"; }
    void OpenRecord(std::string& out, std::uint64_t index) const override {
        if (index % batch_ == 0)
            out += insertHead_;
        out += '(';
    }
    void CloseRecord(std::string& out, std::uint64_t index) const override {
        const bool lastOfBatch = (index + 1) % batch_ == 0 || index + 1 == count_;
        out += lastOfBatch ? ");\n" : "),\n";
    }
    // The generic row's bytes, without its calls through the interface.
    void AppendRow(std::string& out, const TBlock& rows, std::size_t first,
                   std::uint64_t index) const override {
        OpenRecord(out, index);
        for (std::size_t column = 0; column < Columns(); ++column) {
            if (column > 0)
                out += ", ";
            if (rows.IsNull(first + column))
                RenderNull(out, column);
            else
                RenderTo(out, rows.Value(first + column), column);
        }
        CloseRecord(out, index);
    }

private:
    TSqlDialect dialect_;
    std::uint64_t batch_;
    std::uint64_t count_;
    std::string insertHead_;
    std::vector<std::string> names_;
    std::vector<TColumnType> types_;
};

std::unique_ptr<TFormat> Make(const TTableShape& table, const TFormatSettings& settings) {
    return std::make_unique<TSqlFormat>(table, settings.sql);
}

// A script that loads as it is: the session settings, one transaction, and
// the tables, parents first, when asked. MySQL commits at CREATE TABLE, so
// there the tables come before the transaction.
std::string ScriptHead(const std::vector<TTableShape>& tables, const TFormatSettings& settings) {
    const TSqlDialect dialect = settings.sql.dialect;
    std::string creates;
    if (settings.sql.createTable)
        for (const TTableShape& table : tables)
            creates += CreateTable(dialect, table.name, table.columns);
    if (dialect == TSqlDialect::MySql)
        return SessionPreamble(dialect) + creates + BeginTransaction(dialect);
    return SessionPreamble(dialect) + BeginTransaction(dialect) + creates;
}

// The commit and, for MySQL, the session's own sql_mode back.
std::string ScriptTail(const TFormatSettings& settings) {
    return LoadEnd(settings.sql.dialect);
}

} // namespace

extern const TFormatEntry SqlFormat = {.word = "sql",
                                       .extension = ".sql",
                                       .options = {"dialect", "create-table", "batch", "table"},
                                       .make = Make,
                                       .streamHead = ScriptHead,
                                       .streamTail = ScriptTail};

} // namespace tavrinel::engine
