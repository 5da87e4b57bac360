#pragma once

// The output formats: the bytes around each value, each row and each table.
// People runs and schema runs write through the same formats; a format is
// made for one table (its name, rows and typed columns) and renders that
// table's rows, whoever makes them.

#include "SqlDialect.h"
#include "engine/model/Block.h"
#include "engine/model/ColumnTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinel::engine {

// What only SQL output reads.
struct TSqlSettings {
    TSqlDialect dialect = TSqlDialect::PostgreSql;
    std::string table = "people";
    // The people table's CREATE TABLE before its rows; a schema's script
    // creates every table.
    bool createTable = false;
    // Rows per INSERT; the dialect may allow fewer.
    std::uint64_t batch = 500;
};

// What only CSV output reads. Spreadsheets in many locales expect ';' between
// fields, and some read a file as UTF-8 only when it starts with a BOM.
struct TCsvSettings {
    char delimiter = ',';
    bool byteOrderMark = false;
};

// JSON of people records has no space after its colons and commas; a schema's
// tables have always had one.
enum class TJsonSpacing { Compact, Spaced };

struct TFormatSettings {
    TSqlSettings sql;
    TCsvSettings csv;
    TJsonSpacing jsonSpacing = TJsonSpacing::Compact;
};

// The bytes of one table in one format. A row is its opening, then each
// column as its prefix, its rendered value and its suffix, then its closing.
// The people source renders the values a database row gives, with their
// prefixes and suffixes, once, the first time the row is used, so writing a
// record copies a few runs of bytes. A row depends on its index alone, never
// on the rows written before it, so any stretch of a table can be written
// apart.
class TFormat {
public:
    virtual ~TFormat() = default;

    // A value of column `column` as this format writes it (escaped, quoted,
    // typed), appended to `out`, whose room long runs keep from row to row.
    virtual void RenderTo(std::string& out, std::string_view value, std::size_t column) const = 0;
    std::string Render(std::string_view value, std::size_t column) const {
        std::string rendered;
        RenderTo(rendered, value, column);
        return rendered;
    }
    // A value the row does not have (a schema's NULL).
    virtual void RenderNull(std::string& out, std::size_t column) const = 0;
    // The bytes around column `column`'s value in every row.
    std::string_view Prefix(std::size_t column) const { return prefixes_[column]; }
    std::string_view Suffix(std::size_t column) const {
        return suffixes_.empty() ? std::string_view() : std::string_view(suffixes_[column]);
    }
    std::size_t Columns() const { return prefixes_.size(); }
    // Before the table's first row: a header row, an opening bracket.
    virtual std::string Head() const { return {}; }
    // Around row `index` of the table.
    virtual void OpenRecord(std::string& out, std::uint64_t index) const = 0;
    virtual void CloseRecord(std::string& out, std::uint64_t index) const = 0;
    // After the table's last row.
    virtual std::string Tail() const { return {}; }
    // Whether each value is handed on alone, for targets that take a row's
    // values one by one rather than its bytes.
    virtual bool SeparateValues() const { return false; }

    // Row `index`, whose values are values [first, first + Columns()) of
    // `rows`: its opening, each column's prefix, value and suffix, its
    // closing. A format may write the same bytes in a quicker way of its own.
    virtual void AppendRow(std::string& out, const TBlock& rows, std::size_t first,
                           std::uint64_t index) const;

protected:
    // Set by each format as it is made: one prefix a column, and one suffix
    // a column or none at all.
    std::vector<std::string> prefixes_;
    std::vector<std::string> suffixes_;
};

// Shared by the formats: a CSV field, quoted when it holds the delimiter, a
// quote or a line break; the inside of a JSON string literal, with every control
// character escaped and the Unicode line and paragraph separators too, so
// that no value can break a line.
std::string CsvField(std::string_view value, char delimiter = ',');
void AppendCsvField(std::string& out, std::string_view value, char delimiter);
void AppendJsonEscaped(std::string& out, std::string_view value);

} // namespace tavrinel::engine
