#include "ValuesFormat.h"

namespace tavrinel::engine {

namespace {

// Each value as it is, handed on alone.
class TValuesFormat final : public TFormat {
public:
    void RenderTo(std::string& out, std::string_view value, const TFieldInfo&) const override {
        out += value;
    }
    std::string Prefix(std::size_t) const override { return {}; }
    void OpenRecord(std::string&, std::uint64_t) const override {}
    void CloseRecord(std::string&, std::uint64_t) const override {}
    bool SeparateValues() const override { return true; }
};

} // namespace

std::unique_ptr<TFormat> MakeValuesFormat() {
    return std::make_unique<TValuesFormat>();
}

std::vector<TSqlColumn> SqlColumnsOf(const std::vector<TColumn>& columns) {
    std::vector<TSqlColumn> typed;
    for (const TColumn& column : columns)
        typed.push_back({column.name, InfoOf(column.field).sql});
    return typed;
}

} // namespace tavrinel::engine
