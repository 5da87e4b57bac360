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
        out += CsvField(value, delimiter_);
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

std::string CsvField(std::string_view value, char delimiter) {
    const char special[] = {delimiter, '"', '\r', '\n'};
    if (value.find_first_of(std::string_view(special, sizeof special)) == std::string_view::npos)
        return std::string(value);
    std::string quoted = "\"";
    for (const char c : value) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

std::unique_ptr<TFormat> MakeCsvFormat(const std::vector<TColumn>& columns,
                                       const TCsvSettings& settings) {
    return std::make_unique<TCsvFormat>(columns, settings);
}

} // namespace tavrinel::engine
