#include "JsonObject.h"

namespace tavrinel::engine {

namespace {

// One JSON array of objects, one object a line.
class TJsonFormat final : public TFormat {
public:
    explicit TJsonFormat(const std::vector<TColumn>& columns) : keys_(JsonKeys(columns)) {}

    std::string Render(std::string_view value, TValueType type) const override {
        return RenderJsonValue(value, type);
    }
    std::string Prefix(std::size_t column) const override { return keys_[column]; }
    std::string Head() const override { return "[\n"; }
    void OpenRecord(std::string& out, std::uint64_t index) const override {
        if (index > 0)
            out += ",\n";
    }
    void CloseRecord(std::string& out, std::uint64_t) const override { out += '}'; }
    std::string Tail() const override { return "\n]\n"; }

private:
    std::vector<std::string> keys_;
};

} // namespace

std::unique_ptr<TFormat> MakeJsonFormat(const std::vector<TColumn>& columns) {
    return std::make_unique<TJsonFormat>(columns);
}

} // namespace tavrinel::engine
