/*
 * Reads option values as people type them into engine values, and throws TUsageError with a
 * message that names the option as its caller spells it. Lists are split on commas and each piece
 * is trimmed; words are matched letter-case-blind through SameWord. An unknown word goes to
 * Reject, which suggests the nearest candidate by way of ClosestWord and EditDistance. The
 * accepted-value texts are built from the field table and from the category and country lists, so
 * a message lists what the matching code takes.
 */
#include "Words.h"

#include "engine/model/Calendar.h"
#include "generation/Choices.h"
#include "generation/SqlText.h"

#include <QStringList>
#include <algorithm>
#include <cctype>
#include <charconv>

namespace tavrinel::engine {

namespace {

std::string Joined(const QStringList& values) {
    return values.join(QStringLiteral(", ")).toStdString();
}

std::vector<std::string> Listed(const QStringList& values) {
    std::vector<std::string> listed;
    for (const QString& value : values)
        listed.push_back(value.toStdString());
    return listed;
}

std::string Lowered(std::string_view text) {
    std::string lowered(text);
    // Each byte goes to std::tolower as an unsigned char, so bytes above 0x7f are never passed as
    // negative values.
    for (char& c : lowered)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lowered;
}

// One of `names`, matched letter-case-blind, as the list spells it; -1 when none.
qsizetype IndexIn(const QStringList& names, const std::string& value) {
    // Returns the first match, so with case-blind duplicates the earlier entry wins.
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (SameWord(value, names.at(i)))
            return i;
    }
    return -1;
}

void Want(std::vector<TField>& fields, const std::vector<TField>& wanted) {
    for (const TField field : wanted) {
        // Appends only fields not already present, so repeated words add nothing and the
        // first-asked order is kept.
        if (std::find(fields.begin(), fields.end(), field) == fields.end())
            fields.push_back(field);
    }
}

// A --with word, or the name of a column one asks for.
std::vector<TField> FieldsOfWithWordAnyCase(const std::string& word, TSpelling spelling) {
    std::vector<std::string> candidates;
    // Candidates collect every --with word, but they matter only when nothing matches, since any
    // match returns at once.
    for (const std::string_view known : WithWords()) {
        if (SameWord(word, QString::fromLatin1(known.data(), qsizetype(known.size()))))
            return FieldsOfWithWord(known);
        candidates.emplace_back(known);
    }
    // A column name counts only when its field has a --with word, and then it brings in every
    // field of that word, not just the named one.
    if (const std::optional<TField> field = FieldNamed(Lowered(word));
        field && !InfoOf(*field).withWord.empty())
        return FieldsOfWithWord(InfoOf(*field).withWord);
    // Reject always throws, so control never falls off the end of this function.
    Reject(OptionName("with", spelling), word, WithWordsAccepted(", "), candidates);
}

// YYYY-MM-DD in digits, whether or not such a day exists.
bool WrittenAsDate(const std::string& text) {
    // Checks shape only, so AsOfDateOf can tell a malformed value from an impossible day.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return false;
    for (const std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (std::isdigit(static_cast<unsigned char>(text[i])) == 0)
            return false;
    }
    return true;
}

} // namespace

std::string OptionName(std::string_view word, TSpelling spelling) {
    // "o" is handled first: it takes one dash on the command line and has its own keyword name.
    if (word == "o")
        return spelling == TSpelling::CommandLine ? "-o" : "path";
    if (spelling == TSpelling::CommandLine)
        return "--" + std::string(word);
    std::string name(word);
    // Keyword spelling swaps dashes for underscores: "as-of" becomes "as_of"; only "with" and
    // "count" are then renamed.
    std::replace(name.begin(), name.end(), '-', '_');
    // Python keeps the word "with", and calls a run's length n.
    return name == "with" ? "with_" : name == "count" ? "n" : name;
}

std::string OptionGiven(std::string_view word, std::string_view value, TSpelling spelling) {
    if (spelling == TSpelling::CommandLine)
        return OptionName(word, spelling) + (value.empty() ? "" : " " + std::string(value));
    // On the keyword side a value is quoted and a flag becomes True: gender="either" or
    // unique=True.
    return OptionName(word, spelling) + "=" +
           (value.empty() ? std::string("True") : "\"" + std::string(value) + "\"");
}

std::string WithWordsAccepted(const char* separator) {
    std::string text;
    for (const std::string_view word : WithWords())
        text += (text.empty() ? "" : separator) + std::string(word);
    return text;
}

std::string CategoriesAccepted() {
    // Sorts a copy, so the order of CategoryCaptions() itself is left alone.
    QStringList sorted = CategoryCaptions();
    sorted.sort();
    return Joined(sorted);
}

std::string CountriesAccepted() {
    return "random, " + CountriesListed();
}

std::string CountriesListed() {
    QStringList listed;
    // Pairs names and codes by index, so CountryNames and CountryCodes must be parallel lists.
    for (qsizetype i = 0; i < CountryNames().size(); ++i)
        listed.append(CountryNames().at(i) + QStringLiteral(" (") + CountryCodes().at(i) +
                      QLatin1Char(')'));
    return Joined(listed);
}

std::string FieldsAccepted() {
    std::string text;
    for (const TField field : NameableFields())
        text += (text.empty() ? "" : ", ") + std::string(InfoOf(field).key);
    return text;
}

void Reject(const std::string& option, const std::string& value, const std::string& accepted,
            const std::vector<std::string>& candidates) {
    // Letter case aside, as the values are matched.
    std::vector<std::string> lowered;
    for (const std::string& candidate : candidates)
        lowered.push_back(Lowered(candidate));
    const std::string closest = ClosestWord(Lowered(value), lowered);
    const auto at = std::find(lowered.begin(), lowered.end(), closest);
    const std::string nearest = closest.empty()
                                    ? std::string()
                                    : candidates[static_cast<std::size_t>(at - lowered.begin())];
    // The value passes through Visible so control characters in it cannot act on the terminal; the
    // accepted text is written as given.
    throw TUsageError(option + " \"" + Visible(value) + "\" is unknown; " +
                      (nearest.empty() ? "" : "did you mean " + nearest + "? ") +
                      "accepted: " + accepted);
}

bool SameWord(const std::string& left, const QString& right) {
    return SameTextAscii(QString::fromStdString(left), right);
}

std::uint64_t WholeNumber(const std::string& text, const std::string& option, const char* accepted,
                          std::uint64_t lowest, std::uint64_t highest) {
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    // from_chars takes no sign, space or base prefix for an unsigned value and reports
    // out-of-range on overflow; stop != end rejects trailing text such as "12x", and the empty
    // check comes first in the condition.
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || value < lowest || value > highest)
        throw TUsageError(option + " \"" + text + "\" is not " + accepted);
    return value;
}

TShardPart ShardPartOf(const std::string& text, TSpelling spelling) {
    const std::string option = OptionName("shard", spelling);
    const auto slash = text.find('/');
    // Builds the error rather than throwing it, so every failure, including one inside
    // WholeNumber, reports the whole "K/N" text with the same message.
    const auto bad = [&] {
        return TUsageError(option + " \"" + text + "\" is not " + ShardAccepted);
    };
    if (slash == std::string::npos)
        throw bad();
    TShardPart shard;
    try {
        // Splits at the first slash, so "1/2/3" leaves "2/3" as N, which WholeNumber refuses.
        shard.part = WholeNumber(text.substr(0, slash), option, ShardAccepted, 1, 1000000);
        shard.parts = WholeNumber(text.substr(slash + 1), option, ShardAccepted, 1, 1000000);
    } catch (const TUsageError&) {
        throw bad();
    }
    // Each side is already in 1..1000000; this enforces K <= N, refusing "3/2".
    if (shard.part > shard.parts)
        throw bad();
    return shard;
}

std::vector<std::string> CategoryCaptionsOf(const std::vector<std::string>& arguments,
                                            TSpelling spelling) {
    std::vector<std::string> captions;
    for (const std::string& argument : arguments) {
        for (const QString& part : QString::fromStdString(argument).split(QLatin1Char(','))) {
            const std::string name = part.trimmed().toStdString();
            // Reject throws when there is no match, so index is valid below; the caption is stored
            // in the list's own spelling, whatever case was typed.
            const qsizetype index = IndexIn(CategoryCaptions(), name);
            if (index < 0)
                Reject(OptionName("category", spelling), name, CategoriesAccepted(),
                       Listed(CategoryCaptions()));
            captions.push_back(CategoryCaptions().at(index).toStdString());
        }
    }
    return captions;
}

std::string CountryOf(const std::string& country, TSpelling spelling) {
    // "random" in any case gives an empty string, which the filter reads as any country.
    if (SameWord(country, QStringLiteral("random")))
        return {};
    qsizetype index = IndexIn(CountryNames(), country);
    if (index < 0)
        index = IndexIn(CountryCodes(), SameWord(country, QStringLiteral("UK")) ? "GB" : country);
    if (index < 0)
        Reject(OptionName("country", spelling), country,
               "random, or a country or its ISO 3166 code: " + CountriesListed(),
               Listed(CountryNames()));
    return CountryNames().at(index).toStdString();
}

std::vector<TField> IdentityFieldsOf(bool wholeIdentity, const std::vector<std::string>& withWords,
                                     TSpelling spelling) {
    std::vector<TField> wanted;
    if (wholeIdentity)
        Want(wanted, IdentityFields());
    for (const std::string& argument : withWords) {
        for (const QString& part : QString::fromStdString(argument).split(QLatin1Char(',')))
            Want(wanted, FieldsOfWithWordAnyCase(part.trimmed().toStdString(), spelling));
    }
    // Rebuilding from NameableFields puts the fields in record order and drops any Block field.
    std::vector<TField> ordered;
    for (const TField field : NameableFields()) {
        if (std::find(wanted.begin(), wanted.end(), field) != wanted.end())
            ordered.push_back(field);
    }
    return ordered;
}

TUniqueFields UniqueFieldsOf(const std::vector<std::string>& arguments, TSpelling spelling) {
    TUniqueFields fields;
    for (const std::string& argument : arguments) {
        for (const QString& part : QString::fromStdString(argument).split(QLatin1Char(','))) {
            const std::string name = part.trimmed().toStdString();
            // The name is lowered before matching, so "EMAIL" works, while the message shows it as
            // typed; asking twice for a field just sets its flag again.
            if (!AddUniqueField(fields, Lowered(name)))
                Reject(OptionName("unique-fields", spelling), name, UniqueFieldsAccepted,
                       {"email", "username", "phone", "phone-e164", "national-id", "bank-account"});
        }
    }
    return fields;
}

TAgeRange AgeRangeOf(const std::string& text, TSpelling spelling) {
    const std::optional<TAgeRange> ages = ParseAgeRange(text);
    if (!ages)
        throw TUsageError(OptionName("age", spelling) + " \"" + text + "\" is not " + AgesAccepted);
    return *ages;
}

QDate AsOfDateOf(const std::string& text, TSpelling spelling) {
    // An empty value takes the system's current date at the moment of the call.
    const std::optional<QDate> asOf = text.empty() ? QDate::currentDate() : ParseIsoDate(text);
    // A well-formed YYYY-MM-DD that ParseIsoDate refuses gets "is no such day" rather than the
    // format message.
    if (!asOf && WrittenAsDate(text))
        throw TUsageError(OptionName("as-of", spelling) + " \"" + text + "\" is no such day");
    if (!asOf)
        throw TUsageError(OptionName("as-of", spelling) + " \"" + text + "\" is not " +
                          DateAccepted);
    return *asOf;
}

void RefuseNulInFileName(const std::string& option, const std::string& path) {
    // A std::string can hold an embedded NUL, while a C file name would end at it and name another
    // file.
    if (path.find('\0') != std::string::npos)
        throw TUsageError(option + " \"" + Visible(path) +
                          "\" holds a NUL character, which no file name can");
}

std::string Visible(const std::string& text) {
    static constexpr char Hex[] = "0123456789abcdef";
    std::string shown;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // For example, an escape byte shows as \x1b and a newline as \n, so the message stays on
        // one line.
        if (c == '\n' || c == '\r' || c == '\t') {
            shown += c == '\n' ? "\\n" : c == '\r' ? "\\r" : "\\t";
        } else if (c < 0x20 || c == 0x7f) {
            shown += "\\x";
            shown += Hex[c >> 4];
            shown += Hex[c & 0x0f];
        } else if (c == 0xc2 && i + 1 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
            // U+0080 to U+009F: the C1 controls, which some terminals obey too.
            const auto low = static_cast<unsigned char>(text[++i]);
            shown += "\\u00";
            shown += Hex[low >> 4];
            shown += Hex[low & 0x0f];
        } else {
            shown += static_cast<char>(c);
        }
    }
    return shown;
}

std::size_t EditDistance(std::string_view from, std::string_view to) {
    // Levenshtein distance kept in one row: row[j] is the previous row's value until overwritten,
    // and diagonal carries the old row[j-1]. For example, "cat" to "cut" gives 1.
    std::vector<std::size_t> row(to.size() + 1);
    for (std::size_t j = 0; j <= to.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= from.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= to.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min(
                {row[j] + 1, row[j - 1] + 1, diagonal + (from[i - 1] == to[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[to.size()];
}

std::string ClosestWord(std::string_view typed, const std::vector<std::string>& words) {
    std::string closest;
    // Starting best at 3 lets only distances of 1 or 2 through; distance < word.size() stops a
    // short word that would be wholly replaced, such as "xy" for "fr", and strict < keeps the
    // first of tied words.
    std::size_t best = 3;
    for (const std::string& word : words) {
        const std::size_t distance = EditDistance(typed, word);
        if (distance < best && distance < word.size()) {
            best = distance;
            closest = word;
        }
    }
    return closest;
}

std::optional<double> PlainDecimalOf(std::string_view text) {
    // A leading minus is allowed; digits marks where the integer digits must start.
    std::size_t at = text.starts_with('-') ? 1 : 0;
    const std::size_t digits = at;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])))
        ++at;
    // At least one digit must come before any point, so "-" and ".5" give nothing.
    if (at == digits)
        return std::nullopt;
    if (at < text.size() && text[at] == '.') {
        const std::size_t fraction = ++at;
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])))
            ++at;
        // A point needs digits after it, so "5." gives nothing.
        if (at == fraction)
            return std::nullopt;
    }
    double value = 0;
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The hand scan must have covered the whole text, which rejects exponents and "inf" that
    // from_chars would read; error catches values out of double's range.
    if (at != text.size() || stop != text.data() + text.size() || error != std::errc())
        return std::nullopt;
    return value;
}

} // namespace tavrinel::engine
