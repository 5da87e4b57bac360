#include "RecordFormat.h"

namespace tavrinel::cli {

namespace {

std::string TextPart(const QStringList& lines) {
    std::string text;
    for (const QString& line : lines)
        text += line.toStdString() + '\n';
    return text;
}

std::string CsvPart(const std::vector<TNamedValue>& values, bool first) {
    std::string text;
    for (const TNamedValue& value : values) {
        if (!first || !text.empty())
            text += ',';
        text += CsvField(value.value);
    }
    return text;
}

std::string JsonPart(const std::vector<TNamedValue>& values, bool first) {
    std::string text;
    for (const TNamedValue& value : values) {
        if (!first || !text.empty())
            text += ',';
        text += '"' + value.name + "\":" + JsonString(value.value);
    }
    return text;
}

void AppendUnicodeEscape(std::string& text, char16_t unit) {
    static constexpr char Hex[] = "0123456789abcdef";
    text += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        text += Hex[(unit >> shift) & 0xF];
}

const char* EscapeOf(char16_t unit) {
    switch (unit) {
    case u'"':
        return "\\\"";
    case u'\\':
        return "\\\\";
    case u'\n':
        return "\\n";
    case u'\r':
        return "\\r";
    case u'\t':
        return "\\t";
    default:
        return nullptr;
    }
}

} // namespace

std::string TRecordFormat::Start(const std::vector<std::string>& names) const {
    switch (format_) {
    case TOutputFormat::Csv: {
        std::string header;
        for (const std::string& name : names)
            header += (header.empty() ? "" : ",") + name;
        return header + "\r\n";
    }
    case TOutputFormat::Json:
        return "[\n";
    case TOutputFormat::Text:
    case TOutputFormat::JsonLines:
        break;
    }
    return {};
}

std::string TRecordFormat::Part(const TRecordPart& part, bool first) const {
    switch (format_) {
    case TOutputFormat::Text:
        return TextPart(part.lines);
    case TOutputFormat::Csv:
        return CsvPart(part.values, first);
    case TOutputFormat::Json:
    case TOutputFormat::JsonLines:
        break;
    }
    return JsonPart(part.values, first);
}

std::string_view TRecordFormat::RecordStart(bool firstRecord) const {
    switch (format_) {
    case TOutputFormat::Text:
        return firstRecord ? "" : "\n"; // one empty line between records
    case TOutputFormat::Csv:
        return "";
    case TOutputFormat::Json:
        return firstRecord ? "{" : ",\n{";
    case TOutputFormat::JsonLines:
        break;
    }
    return "{";
}

std::string_view TRecordFormat::RecordEnd() const {
    switch (format_) {
    case TOutputFormat::Text:
        return "";
    case TOutputFormat::Csv:
        return "\r\n";
    case TOutputFormat::Json:
        return "}";
    case TOutputFormat::JsonLines:
        break;
    }
    return "}\n";
}

std::string_view TRecordFormat::Finish() const {
    return format_ == TOutputFormat::Json ? "\n]\n" : "";
}

std::string CsvField(const QString& value) {
    const std::string text = value.toStdString();
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

std::string JsonString(const QString& value) {
    std::string text = "\"";
    qsizetype plainFrom = 0; // runs of plain characters are converted whole
    const auto flushPlain = [&](qsizetype upTo) {
        text += QStringView(value).mid(plainFrom, upTo - plainFrom).toUtf8().toStdString();
        plainFrom = upTo + 1;
    };
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char16_t unit = value.at(i).unicode();
        const char* escape = EscapeOf(unit);
        const bool control = unit < 0x20 || unit == 0x7F || unit == 0x2028 || unit == 0x2029;
        if (!escape && !control)
            continue;
        flushPlain(i);
        if (escape)
            text += escape;
        else
            AppendUnicodeEscape(text, unit);
    }
    flushPlain(value.size());
    return text + '"';
}

} // namespace tavrinel::cli
