#include "JsonObject.h"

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

void AppendJsonEscaped(std::string& out, std::string_view value) {
    std::size_t plainFrom = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const auto c = static_cast<unsigned char>(value[i]);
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

std::string RenderJsonValue(std::string_view value, TValueType type) {
    if (type == TValueType::Integer && !value.empty())
        return std::string(value);
    std::string text = "\"";
    AppendJsonEscaped(text, value);
    return text + '"';
}

std::vector<std::string> JsonKeys(const std::vector<TColumn>& columns) {
    std::vector<std::string> keys;
    for (const TColumn& column : columns) {
        std::string key = keys.empty() ? "{\"" : ",\"";
        AppendJsonEscaped(key, column.name);
        keys.push_back(key + "\":");
    }
    return keys;
}

} // namespace tavrinel::engine
