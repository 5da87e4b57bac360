/*
 * Makes the format whose values are handed over one by one. A value's bytes are appended
 * unchanged. Nulls, record openings and record closings add nothing, and SeparateValues reports
 * true.
 */
#include "Formats.h"

namespace tavrinel::engine {

namespace {

// Each value as it is, handed on alone.
class TValuesFormat final : public TFormat {
public:
    explicit TValuesFormat(std::size_t columns) { prefixes_.resize(columns); }

    void RenderTo(std::string& out, std::string_view value, std::size_t) const override {
        out += value;
    }
    void RenderNull(std::string&, std::size_t) const override {}
    void OpenRecord(std::string&, std::uint64_t) const override {}
    void CloseRecord(std::string&, std::uint64_t) const override {}
    bool SeparateValues() const override { return true; }
};

} // namespace

std::unique_ptr<TFormat> MakeValuesFormat(std::size_t columns) {
    return std::make_unique<TValuesFormat>(columns);
}

} // namespace tavrinel::engine
