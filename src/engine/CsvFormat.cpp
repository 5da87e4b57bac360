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
        columnCount_ = columns.size();
    }

    std::string Render(std::string_view value, TValueType) const override {
        return CsvField(value);
    }
    std::string Head() const override { return header_; }

    void AppendRecord(std::string& out, std::uint64_t,
                      const std::string_view* values) const override {
        for (std::size_t i = 0; i < columnCount_; ++i) {
            if (i > 0)
                out += ',';
            out += values[i];
        }
        out += "\r\n";
    }

private:
    std::string header_;
    std::size_t columnCount_ = 0;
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
