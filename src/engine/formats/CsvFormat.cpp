#include "Format.h"

namespace tavrinel::engine {

namespace {

// RFC 4180: a header row, CRLF line ends, every value as text.
class TCsvFormat final : public TFormat {
public:
    TCsvFormat(const std::vector<TColumn>& columns, const TCsvSettings& settings)
        : delimiter_(settings.delimiter) {
        if (settings.byteOrderMark)
            header_ = "\xEF\xBB\xBF";
        for (std::size_t i = 0; i < columns.size(); ++i)
            header_ += Prefix(i) + CsvField(columns[i].name, delimiter_);
        header_ += "\r\n";
    }

    void RenderTo(std::string& out, std::string_view value, const TFieldInfo&) const override {
        AppendCsvField(out, value, delimiter_);
    }
    std::string Prefix(std::size_t column) const override {
        return column == 0 ? "" : std::string(1, delimiter_);
    }
    std::string Head() const override { return header_; }
    void OpenRecord(std::string&, std::uint64_t) const override {}
    void CloseRecord(std::string& out, std::uint64_t) const override { out += "\r\n"; }

private:
    char delimiter_;
    std::string header_;
};

} // namespace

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

std::unique_ptr<TFormat> MakeCsvFormat(const std::vector<TColumn>& columns,
                                       const TCsvSettings& settings) {
    return std::make_unique<TCsvFormat>(columns, settings);
}

} // namespace tavrinel::engine
