#include "JsonObject.h"

namespace tavrinel::engine {

namespace {

// JSON Lines: one object a line, nothing around them.
class TJsonLinesFormat final : public TFormat {
public:
    explicit TJsonLinesFormat(const std::vector<TColumn>& columns) : object_(columns) {}

    std::string Render(std::string_view value, TValueType type) const override {
        return RenderJsonValue(value, type);
    }
    void AppendRecord(std::string& out, std::uint64_t,
                      const std::string_view* values) const override {
        object_.Append(out, values);
        out += '\n';
    }

private:
    TJsonObject object_;
};

} // namespace

std::unique_ptr<TFormat> MakeJsonLinesFormat(const std::vector<TColumn>& columns) {
    return std::make_unique<TJsonLinesFormat>(columns);
}

} // namespace tavrinel::engine
