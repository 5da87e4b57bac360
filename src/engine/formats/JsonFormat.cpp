#include "Format.h"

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
    may['"'] = may['\\'] = may[0x7F] = may[0xE2] = true;
    return may;
}();

void AppendJsonEscaped(std::string& out, std::string_view value) {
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
        if (!escape && c >= 0x20 && c != 0x7F && !separator)
            continue;
        out.append(value.substr(plainFrom, i - plainFrom));
        if (escape) {
            out += escape;
        } else if (separator) {
            AppendUnicodeEscape(out, 0x2028u + (static_cast<unsigned char>(value[i + 2]) & 1u));
            i += 2;
        } else {
            AppendUnicodeEscape(out, c);
        }
        plainFrom = i + 1;
    }
    out.append(value.substr(plainFrom));
}

namespace {

// A value in JSON: a number for number fields, a string for everything else.
void AppendJsonValue(std::string& out, std::string_view value, TJsonType type) {
    if (type == TJsonType::Number && !value.empty()) {
        out += value;
        return;
    }
    out += '"';
    AppendJsonEscaped(out, value);
    out += '"';
}

// What a record's object puts before each value: `{"key":`, then `,"key":`.
std::vector<std::string> JsonKeys(const std::vector<TColumn>& columns) {
    std::vector<std::string> keys;
    for (const TColumn& column : columns) {
        std::string key = keys.empty() ? "{\"" : ",\"";
        AppendJsonEscaped(key, column.name);
        keys.push_back(key + "\":");
    }
    return keys;
}

// One JSON array of objects, one object a line; or JSON Lines, the same
// objects with nothing around them.
class TJsonFormat final : public TFormat {
public:
    TJsonFormat(const std::vector<TColumn>& columns, TJsonLayout layout)
        : keys_(JsonKeys(columns)), array_(layout == TJsonLayout::Array) {}

    void RenderTo(std::string& out, std::string_view value,
                  const TFieldInfo& field) const override {
        AppendJsonValue(out, value, field.json);
    }
    std::string Prefix(std::size_t column) const override { return keys_[column]; }
    std::string Head() const override { return array_ ? "[\n" : ""; }
    void OpenRecord(std::string& out, std::uint64_t index) const override {
        if (array_ && index > 0)
            out += ",\n";
    }
    void CloseRecord(std::string& out, std::uint64_t) const override {
        out += array_ ? "}" : "}\n";
    }
    std::string Tail() const override { return array_ ? "\n]\n" : ""; }

private:
    std::vector<std::string> keys_;
    bool array_;
};

} // namespace

std::unique_ptr<TFormat> MakeJsonFormat(const std::vector<TColumn>& columns, TJsonLayout layout) {
    return std::make_unique<TJsonFormat>(columns, layout);
}

} // namespace tavrinel::engine
