#pragma once

// The output formats: the bytes around each value, each record and the run.

#include "SqlDialect.h"
#include "engine/model/Fields.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinel::engine {

enum class TOutputFormat { Text, Csv, Json, Sql, Sqlite };
// JSON as one array, or as JSON Lines: one object a line, nothing around them.
enum class TJsonLayout { Array, Lines };

// The bytes of one output format. A record is its opening, then each column
// as its prefix, its rendered value and its suffix, then its closing. The
// columns a database row gives are rendered with their prefixes and suffixes
// once, the first time the row is used, so writing a record copies a few
// runs of bytes. A record depends on its index alone, never on the records
// written before it, so any stretch of a run can be written apart.
class TFormat {
public:
    virtual ~TFormat() = default;

    // A value as this format writes it (escaped, quoted, typed), appended to
    // `out`, whose room long runs keep from record to record.
    virtual void RenderTo(std::string& out, std::string_view value,
                          const TFieldInfo& field) const = 0;
    std::string Render(std::string_view value, const TFieldInfo& field) const {
        std::string rendered;
        RenderTo(rendered, value, field);
        return rendered;
    }
    // The bytes around column `column`'s value in every record.
    virtual std::string Prefix(std::size_t column) const = 0;
    virtual std::string Suffix(std::size_t) const { return {}; }
    // Before the first record of the whole run: a header row, an opening bracket.
    virtual std::string Head() const { return {}; }
    // Around record `index` of the run.
    virtual void OpenRecord(std::string& out, std::uint64_t index) const = 0;
    virtual void CloseRecord(std::string& out, std::uint64_t index) const = 0;
    // After the last record of the whole run.
    virtual std::string Tail() const { return {}; }
    // Whether each value is handed on alone, for targets that take a record's
    // values one by one rather than its bytes.
    virtual bool SeparateValues() const { return false; }
};

// What only SQL output reads.
struct TSqlSettings {
    TSqlDialect dialect = TSqlDialect::PostgreSql;
    std::string table = "people";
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

std::unique_ptr<TFormat> MakeTextFormat(const std::vector<TColumn>& columns);
std::unique_ptr<TFormat> MakeCsvFormat(const std::vector<TColumn>& columns,
                                       const TCsvSettings& settings = {});
std::unique_ptr<TFormat> MakeJsonFormat(const std::vector<TColumn>& columns, TJsonLayout layout);
// `count` is the number of records of the whole run: the last INSERT ends with it.
std::unique_ptr<TFormat> MakeSqlFormat(const std::vector<TColumn>& columns,
                                       const TSqlSettings& settings, std::uint64_t count);
// Each value as it is, for targets that take typed values (SqliteFormat.h).
std::unique_ptr<TFormat> MakeValuesFormat();

// Shared by the formats: a CSV field, quoted when it holds the delimiter, a
// quote or a line break; the inside of a JSON string literal, with every control
// character escaped and the Unicode line and paragraph separators too, so
// that no value can break a line.
std::string CsvField(std::string_view value, char delimiter = ',');
void AppendCsvField(std::string& out, std::string_view value, char delimiter);
void AppendJsonEscaped(std::string& out, std::string_view value);

} // namespace tavrinel::engine
