#include "Formats.h"

namespace tavrinel::engine {

namespace {

// The window's layout: the name block and the contact block as the window
// shows them, then any further fields as labelled lines after an empty line,
// and an empty line between records.
class TTextFormat final : public TFormat {
public:
    explicit TTextFormat(const TTableShape& table) {
        bool labelled = false;
        for (const TTableColumn& column : table.columns) {
            std::string prefix;
            if (!column.lines) {
                if (!labelled)
                    prefix = "\n";
                labelled = true;
                prefix += column.label + ": ";
            }
            prefixes_.push_back(std::move(prefix));
            suffixes_.push_back(column.lines ? "" : "\n");
        }
    }

    // Blocks come as whole lines; the labelled values are made by the
    // program and hold no line breaks.
    void RenderTo(std::string& out, std::string_view value, std::size_t) const override {
        out += value;
    }
    void RenderNull(std::string&, std::size_t) const override {}
    void OpenRecord(std::string& out, std::uint64_t index) const override {
        if (index > 0)
            out += '\n';
    }
    void CloseRecord(std::string&, std::uint64_t) const override {}
};

std::unique_ptr<TFormat> Make(const TTableShape& table, const TFormatSettings&) {
    return std::make_unique<TTextFormat>(table);
}

} // namespace

extern const TFormatEntry TextFormat = {
    .word = "text", .extension = ".txt", .windowLayout = true, .make = Make};

} // namespace tavrinel::engine
