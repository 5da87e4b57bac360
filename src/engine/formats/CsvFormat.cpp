/*
 * Writes a table as CSV: the constructor builds the header (with an optional UTF-8 BOM) and one
 * prefix per column, empty for the first and the delimiter after that. Values are quoted only when
 * needed and rows end in CRLF. The entry registers the format under "csv", with ".tsv" as a second
 * file ending, writing one file per table.
 */
#include "Formats.h"

namespace tavrinel::engine {

namespace {

// RFC 4180: a header row, CRLF line ends, every value as text, null as an
// empty field.
class TCsvFormat final : public TFormat {
public:
    TCsvFormat(const TTableShape& table, const TCsvSettings& settings)
        : delimiter_(settings.delimiter) {
        if (settings.byteOrderMark)
            header_ = "\xEF\xBB\xBF";
        for (std::size_t i = 0; i < table.columns.size(); ++i) {
            // No suffixes are set, so Suffix returns an empty view for every column.
            prefixes_.push_back(i == 0 ? "" : std::string(1, delimiter_));
            header_ += prefixes_.back() + CsvField(table.columns[i].name, delimiter_);
        }
        header_ += "\r\n";
    }

    void RenderTo(std::string& out, std::string_view value, std::size_t) const override {
        AppendCsvField(out, value, delimiter_);
    }
    // A null writes nothing between its delimiters, the same bytes as an empty string.
    void RenderNull(std::string&, std::size_t) const override {}
    std::string Head() const override { return header_; }
    void OpenRecord(std::string&, std::uint64_t) const override {}
    void CloseRecord(std::string& out, std::uint64_t) const override { out += "\r\n"; }
    // A schema table's rows, whose values come as values: the loop of the
    // generic row without its calls.
    void AppendRow(std::string& out, const TBlock& rows, std::size_t first,
                   std::uint64_t) const override {
        // Writes the same bytes as TFormat::AppendRow, delimiter first from the second column,
        // without its per-column virtual calls.
        for (std::size_t column = 0; column < Columns(); ++column) {
            if (column > 0)
                out += delimiter_;
            if (!rows.IsNull(first + column))
                AppendCsvField(out, rows.Value(first + column), delimiter_);
        }
        out += "\r\n";
    }

private:
    char delimiter_;
    std::string header_;
};

std::unique_ptr<TFormat> Make(const TTableShape& table, const TFormatSettings& settings) {
    return std::make_unique<TCsvFormat>(table, settings.csv);
}

} // namespace

extern const TFormatEntry CsvFormat = {.word = "csv",
                                       .extension = ".csv",
                                       .otherExtension = ".tsv",
                                       .tablePerFile = true,
                                       .options = {"csv-delimiter", "csv-bom"},
                                       .make = Make};

void AppendCsvField(std::string& out, std::string_view value, char delimiter) {
    // A plain scan: find_first_of would call memchr once a character.
    bool quoted = false;
    for (const char c : value)
        quoted = quoted || c == delimiter || c == '"' || c == '\r' || c == '\n';
    if (!quoted) {
        out += value;
        return;
    }
    out += '"';
    for (const char c : value) {
        // Each inner quote is doubled, so a"b becomes "a""b".
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

std::string CsvField(std::string_view value, char delimiter) {
    std::string field;
    AppendCsvField(field, value, delimiter);
    return field;
}

} // namespace tavrinel::engine
