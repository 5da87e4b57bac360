#include "Formats.h"

#include <array>

namespace tavrinel::engine {

namespace {

void AppendUnicodeEscape(std::string& out, unsigned unit) {
    static constexpr char Hex[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += Hex[(unit >> shift) & 0xF];
}

const char* EscapeOf(unsigned char c) {
    switch (c) {
    case '"':
        return "\\\"";
    case '\\':
        return "\\\\";
    case '\n':
        return "\\n";
    case '\r':
        return "\\r";
    case '\t':
        return "\\t";
    default:
        return nullptr;
    }
}

} // namespace

// The bytes that may need escaping: quote, backslash, control characters,
// DEL, and the first byte of U+2028 and U+2029.
constexpr std::array<bool, 256> MayNeedEscape = [] {
    std::array<bool, 256> may{};
    for (unsigned c = 0; c < 0x20; ++c)
        may[c] = true;
    // 0xE2 starts many other three-byte characters too, so it only marks a candidate that
    // AppendJsonEscaped checks further.
    may['"'] = may['\\'] = may[0x7F] = may[0xE2] = true;
    return may;
}();

void AppendJsonEscaped(std::string& out, std::string_view value) {
    // plainFrom is the start of the run of bytes not yet copied; whole runs are appended at once
    // rather than byte by byte.
    std::size_t plainFrom = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const auto c = static_cast<unsigned char>(value[i]);
        if (!MayNeedEscape[c])
            continue;
        const char* escape = EscapeOf(c);
        // U+2028 and U+2029 are E2 80 A8 and E2 80 A9 in UTF-8.
        const bool separator = c == 0xE2 && i + 2 < value.size() &&
                               static_cast<unsigned char>(value[i + 1]) == 0x80 &&
                               (static_cast<unsigned char>(value[i + 2]) & 0xFE) == 0xA8;
        // Only an 0xE2 that does not start a separator reaches this point without needing an
        // escape, so it stays in the plain run.
        if (!escape && c >= 0x20 && c != 0x7F && !separator)
            continue;
        out.append(value.substr(plainFrom, i - plainFrom));
        if (escape) {
            out += escape;
        } else if (separator) {
            // The third byte's low bit picks the character: A8 gives 0x2028 and A9 gives 0x2029.
            // Adding 2 to i skips both continuation bytes, so the next run starts after them.
            AppendUnicodeEscape(out, 0x2028u + (static_cast<unsigned char>(value[i + 2]) & 1u));
            i += 2;
        } else {
            AppendUnicodeEscape(out, c);
        }
        plainFrom = i + 1;
    }
    // Copies the trailing plain run; an empty value appends nothing.
    out.append(value.substr(plainFrom));
}

namespace {

// One JSON array of objects, one object a line; or JSON Lines, the same
// objects with nothing around them. Whole and decimal numbers go bare, null
// as null, everything else as a string.
class TJsonFormat final : public TFormat {
public:
    TJsonFormat(const TTableShape& table, bool array, TJsonSpacing spacing) : array_(array) {
        const bool spaced = spacing == TJsonSpacing::Spaced;
        for (const TTableColumn& column : table.columns) {
            std::string key = prefixes_.empty() ? "{\"" : spaced ? ", \"" : ",\"";
            AppendJsonEscaped(key, column.name);
            prefixes_.push_back(key + (spaced ? "\": " : "\":"));
            // One flag per column, indexed by the column argument of RenderTo.
            numeric_.push_back(column.Numeric());
        }
    }

    void RenderTo(std::string& out, std::string_view value, std::size_t column) const override {
        // An empty value in a numeric column would not be valid JSON bare, so it falls through and
        // is written as "".
        if (numeric_[column] && !value.empty()) {
            out += value;
            return;
        }
        out += '"';
        AppendJsonEscaped(out, value);
        out += '"';
    }
    void RenderNull(std::string& out, std::size_t) const override { out += "null"; }
    std::string Head() const override { return array_ ? "[\n" : ""; }
    // In array mode, a comma and newline go before every record after index 0, giving "{…},\n{…}",
    // which Tail then closes with "\n]\n".
    void OpenRecord(std::string& out, std::uint64_t index) const override {
        if (array_ && index > 0)
            out += ",\n";
    }
    void CloseRecord(std::string& out, std::uint64_t) const override {
        // Each JSON Lines object ends with its own newline; in array mode the line break comes
        // from OpenRecord instead.
        out += array_ ? "}" : "}\n";
    }
    std::string Tail() const override { return array_ ? "\n]\n" : ""; }

private:
    bool array_;
    std::vector<bool> numeric_;
};

// MakeArray and MakeLines differ only in the array flag; both pass on the settings' spacing.
std::unique_ptr<TFormat> MakeArray(const TTableShape& table, const TFormatSettings& settings) {
    return std::make_unique<TJsonFormat>(table, true, settings.jsonSpacing);
}

std::unique_ptr<TFormat> MakeLines(const TTableShape& table, const TFormatSettings& settings) {
    return std::make_unique<TJsonFormat>(table, false, settings.jsonSpacing);
}

} // namespace

extern const TFormatEntry JsonFormat = {
    .word = "json", .extension = ".json", .tablePerFile = true, .make = MakeArray};
// The JSON Lines entry also carries .ndjson as its other extension.
extern const TFormatEntry JsonLinesFormat = {.word = "jsonl",
                                             .extension = ".jsonl",
                                             .otherExtension = ".ndjson",
                                             .tablePerFile = true,
                                             .make = MakeLines};

} // namespace tavrinel::engine
