#pragma once

// Option values as people write them ("25-40", a country's name, a list of
// fields), read into the engine's terms. The options of tavrinel-generate,
// the keyword arguments of the Python module and a schema file's people all
// read their values here, so they accept the same words and say the same
// thing about a value they cannot take; the messages name each option as its
// caller spells it ("--as-of" on the command line, "as_of" in Python).

#include "Errors.h"
#include "Fields.h"
#include "Plan.h"

#include <QDate>
#include <QString>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavrinel::engine {

// "as-of" as "--as-of" or "as_of"; "with", a word Python keeps, as "with_",
// "count" as "n", and "o" (the output file) as "-o" or "path".
std::string OptionName(std::string_view word, TSpelling spelling);
// An option with its value as the caller writes it: "--gender either" or
// gender="either"; a flag without a value as "--unique" or unique=True.
std::string OptionGiven(std::string_view word, std::string_view value, TSpelling spelling);

template <typename T> using TWords = std::initializer_list<std::pair<const char*, T>>;

inline const TWords<TNameFormat> NameFormats = {{"first", TNameFormat::FirstName},
                                                {"last", TNameFormat::LastName},
                                                {"full", TNameFormat::FirstAndLast},
                                                {"initial", TNameFormat::FirstInitialLast}};
inline const TWords<TGender> Genders = {
    {"male", TGender::Male}, {"female", TGender::Female}, {"either", TGender::Either}};

inline constexpr const char* CountAccepted = "a whole number from 1 to 18446744073709551615";
inline constexpr const char* SeedAccepted = "a whole number from 0 to 18446744073709551615";
inline constexpr const char* AgesAccepted = "MIN-MAX, whole numbers with 0 <= MIN <= MAX <= 120";
inline constexpr const char* DateAccepted = "a date written YYYY-MM-DD";
inline constexpr const char* ThreadsAccepted = "a whole number from 1 to 1024";
inline constexpr const char* ShardAccepted = "K/N, whole numbers with 1 <= K <= N <= 1000000";

template <typename T> std::string Alternatives(TWords<T> words, const char* separator) {
    std::string text;
    for (const auto& [word, value] : words)
        text += (text.empty() ? "" : separator) + std::string(word);
    return text;
}

// The --with words come from the field table.
std::string WithWordsAccepted(const char* separator);
// In alphabetical order, as people look for a word in a list.
std::string CategoriesAccepted();
std::string CountriesAccepted();
// The countries alone, without "random", each with its ISO 3166 code.
std::string CountriesListed();
std::string FieldsAccepted();

// "OPTION "VALUE" is unknown; did you mean X? accepted: …", with X the
// closest of `candidates` (ClosestWord, letter case aside) when one is close.
[[noreturn]] void Reject(const std::string& option, const std::string& value,
                         const std::string& accepted,
                         const std::vector<std::string>& candidates = {});

// Letter case aside, ASCII only, as the window compares its choices.
bool SameWord(const std::string& left, const QString& right);

template <typename T>
T WordValue(TWords<T> words, const std::string& value, const std::string& option) {
    std::vector<std::string> candidates;
    for (const auto& [word, result] : words) {
        if (SameWord(value, QString::fromLatin1(word)))
            return result;
        candidates.emplace_back(word);
    }
    Reject(option, value, Alternatives(words, ", "), candidates);
}

std::uint64_t WholeNumber(const std::string& text, const std::string& option, const char* accepted,
                          std::uint64_t lowest, std::uint64_t highest = UINT64_MAX);

// Control characters spelt out (\n, \t, \x1b, \u009b), so that a message
// stays one line and a terminal shows it rather than obeying it.
std::string Visible(const std::string& text);
// Refuses a file name that holds a NUL character, which the system would
// take to end there, as another file.
void RefuseNulInFileName(const std::string& option, const std::string& path);

// Letters to change, add or remove to turn one word into the other.
std::size_t EditDistance(std::string_view from, std::string_view to);
// The word of `words` a mistyped one most likely meant: a slip of a letter
// or two; empty when none is close.
std::string ClosestWord(std::string_view typed, const std::vector<std::string>& words);

// A number written plainly: digits, perhaps a minus before them and a point
// and more digits after; nothing for hexadecimal, exponents, spaces, "inf".
std::optional<double> PlainDecimalOf(std::string_view text);

// "K/N" as part K of N.
TShardPart ShardPartOf(const std::string& text, TSpelling spelling = TSpelling::CommandLine);

// Categories given one by one or as comma lists, as the window captions them.
std::vector<std::string> CategoryCaptionsOf(const std::vector<std::string>& arguments,
                                            TSpelling spelling = TSpelling::CommandLine);

// The country as the database spells it, named or by its ISO 3166 code
// ("DE"; "UK" too, which ISO reserves for the United Kingdom); empty for "random".
std::string CountryOf(const std::string& country, TSpelling spelling = TSpelling::CommandLine);

// The identity fields of --identity and of the --with words (one by one or
// as comma lists), in the order records carry them, whatever the order asked in.
// A field is named by its --with word or its column's name, as --unique-fields
// names it ("national-id" or "national_id"; "phone" is the telephone number).
std::vector<TField> IdentityFieldsOf(bool wholeIdentity, const std::vector<std::string>& withWords,
                                     TSpelling spelling = TSpelling::CommandLine);

// The fields no two records share, given one by one or as comma lists.
TUniqueFields UniqueFieldsOf(const std::vector<std::string>& arguments,
                             TSpelling spelling = TSpelling::CommandLine);

TAgeRange AgeRangeOf(const std::string& text, TSpelling spelling = TSpelling::CommandLine);
// Empty: today.
QDate AsOfDateOf(const std::string& text, TSpelling spelling = TSpelling::CommandLine);

} // namespace tavrinel::engine
