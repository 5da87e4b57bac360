#include "JsonObject.h"

namespace tavrinel::engine {

namespace {

// One JSON array of objects, one object a line.
class TJsonFormat final : public TFormat {
public:
    explicit TJsonFormat(const std::vector<TColumn>& columns) : object_(columns) {}

    std::string Render(std::string_view value, TValueType type) const override {
        return RenderJsonValue(value, type);
    }
    std::string Head() const override { return "[\n"; }
    void AppendRecord(std::string& out, std::uint64_t index,
                      const std::string_view* values) const override {
        if (index > 0)
            out += ",\n";
        object_.Append(out, values);
    }
    std::string Tail() const override { return "\n]\n"; }

private:
    TJsonObject object_;
};

} // namespace

std::unique_ptr<TFormat> MakeJsonFormat(const std::vector<TColumn>& columns) {
    return std::make_unique<TJsonFormat>(columns);
}

} // namespace tavrinel::engine
