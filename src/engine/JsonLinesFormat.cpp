#include "JsonObject.h"

namespace tavrinel::engine {

namespace {

// JSON Lines: one object a line, nothing around them.
class TJsonLinesFormat final : public TFormat {
public:
    explicit TJsonLinesFormat(const std::vector<TColumn>& columns) : keys_(JsonKeys(columns)) {}

    std::string Render(std::string_view value, TValueType type) const override {
        return RenderJsonValue(value, type);
    }
    std::string Prefix(std::size_t column) const override { return keys_[column]; }
    void OpenRecord(std::string&, std::uint64_t) const override {}
    void CloseRecord(std::string& out, std::uint64_t) const override { out += "}\n"; }

private:
    std::vector<std::string> keys_;
};

} // namespace

std::unique_ptr<TFormat> MakeJsonLinesFormat(const std::vector<TColumn>& columns) {
    return std::make_unique<TJsonLinesFormat>(columns);
}

} // namespace tavrinel::engine
