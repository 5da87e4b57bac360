/*
 * Renders blocks of table rows as CSV, JSON or multi-row SQL INSERTs, and builds the head and tail
 * of an SQL schema script. Each TTableFormat subclass writes its rows from a TBlock. In a TBlock,
 * field k ends at ends[k] and is null when nulls[k] is set, and a row's fields start at index
 * first. MakeTableFormat picks the class by output format and returns nullptr for Text.
 * SchemaScriptHead and SchemaScriptTail place the session preamble, the CREATE TABLEs and the
 * transaction around the INSERTs.
 */
#include "TableFormat.h"

#include <algorithm>

namespace tavrinel::engine {

namespace {

// A field spans from the previous field's end (0 for field 0) to ends[at]; with ends {3,3,8},
// field 1 is empty and field 2 is bytes 3 to 8.
std::string_view ValueOf(const TBlock& rows, std::size_t at) {
    const std::size_t begin = at == 0 ? 0 : rows.ends[at - 1];
    return std::string_view(rows.bytes).substr(begin, rows.ends[at] - begin);
}

// RFC 4180 as the people output writes it; null is an empty field.
class TCsvTable final : public TTableFormat {
public:
    explicit TCsvTable(const TCsvSettings& settings) : settings_(settings) {}

    std::string Head(const TTableShape& table) const override {
        std::string head = settings_.byteOrderMark ? "\xEF\xBB\xBF" : "";
        for (std::size_t i = 0; i < table.columns.size(); ++i)
            head += (i == 0 ? "" : std::string(1, settings_.delimiter)) +
                    CsvField(table.columns[i].name, settings_.delimiter);
        // Every line, header included, ends in CRLF as RFC 4180 writes it.
        return head + "\r\n";
    }
    void Row(std::string& out, const TTableShape& table, const TBlock& rows, std::size_t first,
             std::uint64_t) const override {
        for (std::size_t i = 0; i < table.columns.size(); ++i) {
            if (i > 0)
                out += settings_.delimiter;
            // A null writes nothing at all, so only the delimiters mark its place.
            if (!rows.nulls[first + i])
                AppendCsvField(out, ValueOf(rows, first + i), settings_.delimiter);
        }
        out += "\r\n";
    }

private:
    TCsvSettings settings_;
};

// Numbers bare, null as null, the rest as strings.
class TJsonTable final : public TTableFormat {
public:
    // Any layout other than Array gives JSON Lines: no brackets, no commas, and a newline after
    // each object.
    explicit TJsonTable(TJsonLayout layout) : array_(layout == TJsonLayout::Array) {}

    std::string Head(const TTableShape&) const override { return array_ ? "[\n" : ""; }
    std::string Tail(const TTableShape&) const override { return array_ ? "\n]\n" : ""; }
    void Row(std::string& out, const TTableShape& table, const TBlock& rows, std::size_t first,
             std::uint64_t index) const override {
        if (array_ && index > 0)
            out += ",\n";
        out += '{';
        for (std::size_t i = 0; i < table.columns.size(); ++i) {
            out += i == 0 ? "\"" : ", \"";
            AppendJsonEscaped(out, table.columns[i].name);
            out += "\": ";
            const std::string_view value = ValueOf(rows, first + i);
            // Null is checked before numeric, so a null number writes null rather than an empty
            // bare value.
            if (rows.nulls[first + i]) {
                out += "null";
            } else if (table.numeric[i]) {
                out += value;
            } else {
                out += '"';
                AppendJsonEscaped(out, value);
                out += '"';
            }
        }
        out += array_ ? "}" : "}\n";
    }

private:
    bool array_;
};

// Multi-row INSERTs, counted from the table's first row so that a table's
// statements are the same however it is split.
class TSqlTable final : public TTableFormat {
public:
    // The batch is capped by the dialect's limit; 5000 for SQL Server becomes 1000.
    TSqlTable(TSqlDialect dialect, std::uint64_t batch)
        : dialect_(dialect), batch_(std::min<std::uint64_t>(batch, MaxBatchRows(dialect))) {}

    void Row(std::string& out, const TTableShape& table, const TBlock& rows, std::size_t first,
             std::uint64_t index) const override {
        // A row whose index is a multiple of batch_ opens a new INSERT; with batch_ 3, rows 0 and
        // 3 do.
        if (index % batch_ == 0)
            out += InsertHead(dialect_, table.name, table.columns);
        out += '(';
        for (std::size_t i = 0; i < table.columns.size(); ++i) {
            if (i > 0)
                out += ", ";
            const std::string_view value = ValueOf(rows, first + i);
            if (rows.nulls[first + i]) {
                out += "NULL";
                continue;
            }
            // Checked here so that the TSqlError names the column, before ValueLiteral would
            // refuse the value without one.
            if (value.find('\0') != std::string_view::npos)
                RefuseNul(value, table.columns[i].name);
            out += ValueLiteral(dialect_, table.columns[i].type, value);
        }
        // A row closes its statement when it fills the batch or is the table's last row; with
        // batch_ 3 and count 5, rows 2 and 4 end with ";" and the others with ",".
        const bool lastOfBatch = (index + 1) % batch_ == 0 || index + 1 == table.count;
        out += lastOfBatch ? ");\n" : "),\n";
    }

private:
    TSqlDialect dialect_;
    std::uint64_t batch_;
};

} // namespace

// Sql and Sqlite share TSqlTable, with the dialect taken from the settings; Text has no table
// format here.
std::unique_ptr<TTableFormat> MakeTableFormat(TOutputFormat format, TJsonLayout jsonLayout,
                                              const TSqlSettings& sql, const TCsvSettings& csv) {
    switch (format) {
    case TOutputFormat::Csv:
        return std::make_unique<TCsvTable>(csv);
    case TOutputFormat::Json:
        return std::make_unique<TJsonTable>(jsonLayout);
    case TOutputFormat::Sql:
    case TOutputFormat::Sqlite:
        return std::make_unique<TSqlTable>(sql.dialect, sql.batch);
    case TOutputFormat::Text:
        break;
    }
    return nullptr;
}

std::string SchemaScriptHead(TSqlDialect dialect, const std::vector<TTableShape>& tables) {
    std::string creates;
    for (const TTableShape& table : tables)
        creates += CreateTable(dialect, table.name, table.columns);
    // MySQL commits at CREATE TABLE, so there the tables come before the transaction.
    if (dialect == TSqlDialect::MySql)
        return SessionPreamble(dialect) + creates + BeginTransaction(dialect);
    // In the other dialects, the CREATE TABLEs run inside the transaction that LoadEnd commits.
    return SessionPreamble(dialect) + BeginTransaction(dialect) + creates;
}

std::string SchemaScriptTail(TSqlDialect dialect) {
    // Commits and, for MySQL, gives the session its saved sql_mode back.
    return LoadEnd(dialect);
}

} // namespace tavrinel::engine
