#include "Format.h"

namespace tavrinel::engine {

namespace {

// RFC 4180: a header row, CRLF line ends, every value as text.
class TCsvFormat final : public TFormat {
public:
    explicit TCsvFormat(const std::vector<TColumn>& columns) {
        for (const TColumn& column : columns)
            header_ += (header_.empty() ? "" : ",") + CsvField(column.name);
        header_ += "\r\n";
    }

    void RenderTo(std::string& out, std::string_view value, const TFieldInfo&) const override {
        out += CsvField(value);
    }
    std::string Prefix(std::size_t column) const override { return column == 0 ? "" : ","; }
    std::string Head() const override { return header_; }
    void OpenRecord(std::string&, std::uint64_t) const override {}
    void CloseRecord(std::string& out, std::uint64_t) const override { out += "\r\n"; }

private:
    std::string header_;
};

} // namespace

std::string CsvField(std::string_view value) {
    if (value.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(value);
    std::string quoted = "\"";
    for (const char c : value) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

std::unique_ptr<TFormat> MakeCsvFormat(const std::vector<TColumn>& columns) {
    return std::make_unique<TCsvFormat>(columns);
}

} // namespace tavrinel::engine
