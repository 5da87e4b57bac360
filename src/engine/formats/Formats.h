#pragma once

// The registry of output formats: each format's file defines its entry, and
// Formats.cpp lists them. Adding a format is its file and a row there.

#include "Format.h"

#include <array>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinel::engine {

// Where a format's tables go.
enum class TFormatTarget {
    // Bytes, to a file, a pipe or standard output.
    Stream,
    // Values, into the tables of a database file.
    Database,
};

struct TFormatEntry {
    // The word --output takes.
    std::string_view word;
    // A table's file in a folder of them; with `otherExtension`, the endings
    // of a file's name that say the format (-o people.csv).
    std::string_view extension;
    std::string_view otherExtension{};
    TFormatTarget target = TFormatTarget::Stream;
    // The window's blocks of lines rather than columns: it takes no
    // --columns and cannot hold a schema's tables.
    bool windowLayout = false;
    // One table a stream: a schema run writes a folder of files.
    bool tablePerFile = false;
    // The option words (as --output's, without dashes) only this format and
    // those naming them too read.
    std::array<std::string_view, 4> options{};

    std::unique_ptr<TFormat> (*make)(const TTableShape& table, const TFormatSettings& settings);
    // Before every table of a stream and after them: a script's session
    // settings, transaction and CREATE TABLEs. Null for nothing.
    std::string (*streamHead)(const std::vector<TTableShape>& tables,
                              const TFormatSettings& settings) = nullptr;
    std::string (*streamTail)(const TFormatSettings& settings) = nullptr;

    bool Reads(std::string_view option) const;
    std::string StreamHead(const std::vector<TTableShape>& tables,
                           const TFormatSettings& settings) const;
    std::string StreamTail(const TFormatSettings& settings) const;
};

// Every format, in the order --help and messages list them.
std::span<const TFormatEntry* const> Formats();
// The format --output names, by its word in any letter case; null for none.
const TFormatEntry* FormatNamed(std::string_view word);
// The format a file's name says by its ending, in any letter case; null for
// another ending, and for .txt, which text of any kind may have.
const TFormatEntry* FormatOfFileName(std::string_view path);
// The words of the formats `keep` accepts, as a message lists them ("csv,
// json or jsonl" with `lastSeparator` " or ").
template <typename Keep>
std::string FormatWords(Keep keep, const char* separator = ", ", const char* lastSeparator = ", ") {
    std::vector<std::string_view> words;
    for (const TFormatEntry* format : Formats())
        if (keep(*format))
            words.push_back(format->word);
    std::string text;
    for (std::size_t i = 0; i < words.size(); ++i)
        text += (i == 0                  ? ""
                 : i + 1 == words.size() ? lastSeparator
                                         : separator) +
                std::string(words[i]);
    return text;
}

// Each value as it is, handed on alone, for targets that take typed values:
// the SQLite tables, the Python module, a schema's person columns.
std::unique_ptr<TFormat> MakeValuesFormat(std::size_t columns);

} // namespace tavrinel::engine
