/*
 * Lists every format entry and finds one by its --output word or by a file name's ending, both
 * letter-case-blind. The registry's order is the order of listing and of matching, so where two
 * entries share an ending, the earlier one wins. Also holds the generic row writer that formats
 * without their own AppendRow use.
 */
#include "Formats.h"

#include "engine/model/Words.h"

#include <algorithm>

namespace tavrinel::engine {

// Each format's entry, defined in its own file.
extern const TFormatEntry TextFormat;
extern const TFormatEntry CsvFormat;
extern const TFormatEntry JsonFormat;
extern const TFormatEntry JsonLinesFormat;
extern const TFormatEntry SqlFormat;
extern const TFormatEntry SqliteFormat;

namespace {

// The order here is the order Formats() hands out and FormatWords lists.
constexpr std::array<const TFormatEntry*, 6> Registry = {
    &TextFormat, &CsvFormat, &JsonFormat, &JsonLinesFormat, &SqlFormat, &SqliteFormat,
};

} // namespace

bool TFormatEntry::Reads(std::string_view option) const {
    return std::find(options.begin(), options.end(), option) != options.end();
}

std::string TFormatEntry::StreamHead(const std::vector<TTableShape>& tables,
                                     const TFormatSettings& settings) const {
    return streamHead ? streamHead(tables, settings) : std::string();
}

std::string TFormatEntry::StreamTail(const TFormatSettings& settings) const {
    return streamTail ? streamTail(settings) : std::string();
}

std::span<const TFormatEntry* const> Formats() {
    return Registry;
}

const TFormatEntry* FormatNamed(std::string_view word) {
    // Compares the word against each entry in any letter case and returns the first match.
    for (const TFormatEntry* format : Registry)
        if (SameWord(std::string(word),
                     QString::fromLatin1(format->word.data(), qsizetype(format->word.size()))))
            return format;
    return nullptr;
}

const TFormatEntry* FormatOfFileName(std::string_view path) {
    const auto endsWith = [path](std::string_view extension) {
        // The path must be longer than the ending, so ".csv" alone matches nothing, and an empty
        // otherExtension never matches. "people.TSV" finds the CSV entry.
        return !extension.empty() && path.size() > extension.size() &&
               SameWord(std::string(path.substr(path.size() - extension.size())),
                        QString::fromLatin1(extension.data(), qsizetype(extension.size())));
    };
    for (const TFormatEntry* format : Registry)
        if (!format->windowLayout &&
            (endsWith(format->extension) || endsWith(format->otherExtension)))
            return format;
    return nullptr;
}

void TFormat::AppendRow(std::string& out, const TBlock& rows, std::size_t first,
                        std::uint64_t index) const {
    // For each column: its prefix, then RenderNull or RenderTo according to the block's null mark,
    // then its suffix, with the record's opening and closing around them.
    OpenRecord(out, index);
    for (std::size_t column = 0; column < Columns(); ++column) {
        out += Prefix(column);
        if (rows.IsNull(first + column))
            RenderNull(out, column);
        else
            RenderTo(out, rows.Value(first + column), column);
        out += Suffix(column);
    }
    CloseRecord(out, index);
}

} // namespace tavrinel::engine
