#include "Format.h"

namespace tavrinel::engine {

namespace {

// The window's layout: the name block and the contact block as the window
// shows them, then any further fields as labelled lines after an empty line,
// and an empty line between records.
class TTextFormat final : public TFormat {
public:
    explicit TTextFormat(const std::vector<TColumn>& columns) {
        bool labelled = false;
        for (const TColumn& column : columns) {
            const bool block = InfoOf(column.field).group == TFieldGroup::Block;
            std::string prefix;
            if (!block) {
                if (!labelled)
                    prefix = "\n";
                labelled = true;
                prefix += std::string(InfoOf(column.field).label) + ": ";
            }
            prefixes_.push_back(std::move(prefix));
            suffixes_.push_back(block ? "" : "\n");
        }
    }

    // Blocks come as whole lines; the labelled values are made by the
    // program and hold no line breaks.
    void RenderTo(std::string& out, std::string_view value, const TFieldInfo&) const override {
        out += value;
    }
    std::string Prefix(std::size_t column) const override { return prefixes_[column]; }
    std::string Suffix(std::size_t column) const override { return suffixes_[column]; }
    void OpenRecord(std::string& out, std::uint64_t index) const override {
        if (index > 0)
            out += '\n';
    }
    void CloseRecord(std::string&, std::uint64_t) const override {}

private:
    std::vector<std::string> prefixes_;
    std::vector<std::string> suffixes_;
};

} // namespace

std::unique_ptr<TFormat> MakeTextFormat(const std::vector<TColumn>& columns) {
    return std::make_unique<TTextFormat>(columns);
}

} // namespace tavrinel::engine
