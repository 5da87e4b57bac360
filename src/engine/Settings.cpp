/*
 * Turns option words, as given on the command line or in the other spelling TSpelling names, into
 * checked settings: column lists, categories, countries, identity and unique fields, CSV
 * delimiters, shard parts, ages, dates and database output. Each parser either returns a value
 * spelt as its own list spells it or throws TUsageError naming the option as OptionName spells it,
 * often with what is accepted. A list may arrive as several arguments, each holding
 * comma-separated items, and known words are matched letter-case-blind through SameWord.
 * RefuseIdleOptions and RefuseUniqueFieldsNotWritten take already parsed formats and columns and
 * refuse combinations in which an option would change nothing.
 */
#include "Settings.h"

#include "generation/Choices.h"
#include "generation/SqlText.h"

#include <QStringList>
#include <algorithm>
#include <cctype>
#include <charconv>

namespace tavrinel::engine {

namespace {

// Items separated by a comma and a space, as the accepted lists in messages show them.
std::string Joined(const QStringList& values) {
    return values.join(QStringLiteral(", ")).toStdString();
}

// One of `names`, matched letter-case-blind, as the list spells it; -1 when none.
qsizetype IndexIn(const QStringList& names, const std::string& value) {
    // The first match wins, so the index is the list's own entry and its spelling, not the
    // caller's.
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (SameWord(value, names.at(i)))
            return i;
    }
    return -1;
}

// Adds each field of `wanted` not yet in `fields`, at the end, so a field named twice is kept
// once, where it was first named.
void Want(std::vector<TField>& fields, const std::vector<TField>& wanted) {
    for (const TField field : wanted) {
        if (std::find(fields.begin(), fields.end(), field) == fields.end())
            fields.push_back(field);
    }
}

// Finds the list's own spelling of `word` in any letter case before asking FieldsOfWithWord, which
// is handed that spelling and never the caller's text.
std::vector<TField> FieldsOfWithWordAnyCase(const std::string& word, TSpelling spelling) {
    for (const std::string_view known : WithWords()) {
        if (SameWord(word, QString::fromLatin1(known.data(), qsizetype(known.size()))))
            return FieldsOfWithWord(known);
    }
    // Reject always throws, so the end of the function is never reached.
    Reject(OptionName("with", spelling), word, WithWordsAccepted(", "));
}

// YYYY-MM-DD in digits, whether or not such a day exists.
bool WrittenAsDate(const std::string& text) {
    // Ten characters with dashes at offsets 4 and 7; the eight digit offsets are checked next.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return false;
    for (const std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (std::isdigit(static_cast<unsigned char>(text[i])) == 0)
            return false;
    }
    return true;
}

// Control characters spelt out, so that the message stays one line.
std::string Visible(const std::string& text) {
    std::string shown;
    for (const char c : text) {
        // Newline, carriage return and tab become two-character escapes, so "a<tab>b" shows as
        // a\tb; other bytes below 0x20 become '?', and bytes of 0x80 and above pass unchanged
        // through the unsigned comparison.
        if (c == '\n' || c == '\r' || c == '\t')
            shown += c == '\n' ? "\\n" : c == '\r' ? "\\r" : "\\t";
        else
            shown += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
    }
    return shown;
}

// True when at least one column writes one of `fields`.
bool Writes(const std::vector<TColumn>& columns, std::initializer_list<TField> fields) {
    return std::any_of(columns.begin(), columns.end(), [&](const TColumn& column) {
        return std::find(fields.begin(), fields.end(), column.field) != fields.end();
    });
}

// Whether a column comes from an address, which the country decides.
bool TakesAddresses(const std::vector<TColumn>& columns) {
    return std::any_of(columns.begin(), columns.end(), [](const TColumn& column) {
        const TField field = column.field;
        // Besides the fields read from an address row, these four also depend on the country.
        return InfoOf(field).source == TFieldSource::AddressRow || field == TField::NationalId ||
               field == TField::NationalIdKind || field == TField::BankAccount ||
               field == TField::BankAccountKind;
    });
}

} // namespace

// On the command line "unique-fields" becomes "--unique-fields"; in the other spelling dashes
// become underscores, giving "unique_fields", and "with" alone becomes "with_".
std::string OptionName(std::string_view word, TSpelling spelling) {
    if (spelling == TSpelling::CommandLine)
        return "--" + std::string(word);
    std::string name(word);
    std::replace(name.begin(), name.end(), '-', '_');
    return name == "with" ? "with_" : name;
}

std::string WithWordsAccepted(const char* separator) {
    std::string text;
    // The separator goes before every word but the first, so one word gives no separator at all.
    for (const std::string_view word : WithWords())
        text += (text.empty() ? "" : separator) + std::string(word);
    return text;
}

std::string CategoriesAccepted() {
    return Joined(CategoryCaptions());
}

std::string CountriesAccepted() {
    // "random" leads the list because CountryOf takes it before any country name.
    return "random, " + Joined(CountryNames());
}

std::string FieldsAccepted() {
    std::string text;
    for (const TField field : NameableFields())
        text += (text.empty() ? "" : ", ") + std::string(InfoOf(field).key);
    return text;
}

// Always throws; callers rely on that to skip their own return.
void Reject(const std::string& option, const std::string& value, const std::string& accepted) {
    throw TUsageError(option + " \"" + value + "\" is unknown; accepted: " + accepted);
}

bool SameWord(const std::string& left, const QString& right) {
    return SameTextAscii(QString::fromStdString(left), right);
}

std::uint64_t WholeNumber(const std::string& text, const std::string& option, const char* accepted,
                          std::uint64_t lowest, std::uint64_t highest) {
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    // The whole text must be read: "12 " fails because `stop` falls short of `end`, "+5" and "-1"
    // fail to parse as unsigned, and a number past 64 bits sets an error. The bounds are
    // inclusive.
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || value < lowest || value > highest)
        throw TUsageError(option + " \"" + text + "\" is not " + accepted);
    return value;
}

// "3/8" gives part 3 of 8. Only the first slash splits, so "1/2/3" leaves "2/3" to the second
// number, which fails.
TShardPart ShardPartOf(const std::string& text, TSpelling spelling) {
    const std::string option = OptionName("shard", spelling);
    const auto slash = text.find('/');
    const auto bad = [&] {
        return TUsageError(option + " \"" + text + "\" is not " + ShardAccepted);
    };
    if (slash == std::string::npos)
        throw bad();
    TShardPart shard;
    // WholeNumber's message quotes only one half; it is replaced by one that quotes the whole
    // text.
    try {
        shard.part = WholeNumber(text.substr(0, slash), option, ShardAccepted, 1, 1000000);
        shard.parts = WholeNumber(text.substr(slash + 1), option, ShardAccepted, 1, 1000000);
    } catch (const TUsageError&) {
        throw bad();
    }
    // "9/8" is refused: a part cannot pass the count of parts.
    if (shard.part > shard.parts)
        throw bad();
    return shard;
}

// "email, name:Full name" gives two columns: the key email, named email, and the key name, named
// "Full name". A trailing comma leaves an empty entry, which is refused.
std::vector<TColumn> ColumnsOf(const std::string& list, TOutputFormat format, TSpelling spelling) {
    const std::string option = OptionName("columns", spelling);
    const auto reject = [&](const std::string& why) {
        return TUsageError(option + " " + why + "; available: " + FieldsAccepted());
    };
    if (format == TOutputFormat::Text)
        throw TUsageError(option + " does not apply to " + OptionName("output", spelling) +
                          " text, which keeps the window's layout; choose csv, json, jsonl, "
                          "sql or sqlite");
    std::vector<TColumn> columns;
    for (const QString& item : QString::fromStdString(list).split(QLatin1Char(','))) {
        const QString trimmed = item.trimmed();
        if (trimmed.isEmpty())
            throw reject("\"" + list + "\" has an empty entry");
        const qsizetype colon = trimmed.indexOf(QLatin1Char(':'));
        // With no colon, `colon` is -1, and left() then returns the whole entry, so the key is the
        // entire entry and doubles as the name.
        const std::string key = trimmed.left(colon).trimmed().toStdString();
        // Only the first colon splits, so "a:b:c" names field a as "b:c".
        const std::string name = colon < 0 ? key : trimmed.mid(colon + 1).trimmed().toStdString();
        const std::optional<TField> field = FieldNamed(key);
        if (!field)
            throw reject("names an unknown field \"" + key + "\"");
        if (name.empty())
            throw reject("gives \"" + key + "\" an empty name");
        // Names must differ, but one field may appear twice under two names.
        for (const TColumn& column : columns) {
            if (column.name == name)
                throw reject("names the column \"" + name + "\" twice");
        }
        columns.push_back({*field, name});
    }
    return columns;
}

// Repeated arguments and the commas inside them add up in order; a caption named twice is kept
// twice.
std::vector<std::string> CategoryCaptionsOf(const std::vector<std::string>& arguments,
                                            TSpelling spelling) {
    std::vector<std::string> captions;
    for (const std::string& argument : arguments) {
        for (const QString& part : QString::fromStdString(argument).split(QLatin1Char(','))) {
            const std::string name = part.trimmed().toStdString();
            const qsizetype index = IndexIn(CategoryCaptions(), name);
            if (index < 0)
                Reject(OptionName("category", spelling), name, CategoriesAccepted());
            captions.push_back(CategoryCaptions().at(index).toStdString());
        }
    }
    return captions;
}

// "random" in any case gives an empty country; any other word must be one of CountryNames.
std::string CountryOf(const std::string& country, TSpelling spelling) {
    if (SameWord(country, QStringLiteral("random")))
        return {};
    const qsizetype index = IndexIn(CountryNames(), country);
    if (index < 0)
        Reject(OptionName("country", spelling), country, CountriesAccepted());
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
    // The result follows the order of NameableFields, whatever order the words came in; wanted
    // fields missing from that list are dropped.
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
            // AddUniqueField reports an unknown name by returning false.
            if (!AddUniqueField(fields, name))
                Reject(OptionName("unique-fields", spelling), name, UniqueFieldsAccepted);
        }
    }
    return fields;
}

void RefuseUniqueFieldsNotWritten(const TUniqueFields& unique, const std::vector<TColumn>& columns,
                                  TSpelling spelling) {
    // Each unique field needs a column that writes it; for phone, any of the three telephone
    // fields is enough.
    const std::pair<bool, const char*> missing[] = {
        {unique.email && !Writes(columns, {TField::Email}), "email"},
        {unique.username && !Writes(columns, {TField::Username}), "username"},
        {unique.nationalId && !Writes(columns, {TField::NationalId}), "national-id"},
        {unique.bankAccount && !Writes(columns, {TField::BankAccount}), "bank-account"},
        {unique.phone &&
             !Writes(columns, {TField::Telephone, TField::PhoneE164, TField::TelephoneBlock}),
         "phone"},
    };
    for (const auto& [notWritten, name] : missing) {
        if (notWritten)
            throw TUsageError(
                OptionName("unique-fields", spelling) + " names " + name +
                ", which this run does not write; add it with " + OptionName("with", spelling) +
                ", " + OptionName("identity", spelling) + ", " + OptionName("info", spelling) +
                " or " + OptionName("columns", spelling));
    }
}

char CsvDelimiterOf(const std::string& text, TSpelling spelling) {
    // The two characters backslash and t stand for a tab. Otherwise exactly one character is
    // taken, so "ab" gives '\0', which the next check refuses.
    const char delimiter = text == "\\t" ? '\t' : text.size() == 1 ? text[0] : '\0';
    const auto byte = static_cast<unsigned char>(delimiter);
    // A quote or a line break inside a field is what the quoting is for.
    if (byte == 0 || delimiter == '"' || byte > 0x7E || (byte < 0x20 && delimiter != '\t'))
        throw TUsageError(OptionName("csv-delimiter", spelling) + " \"" + Visible(text) +
                          "\" is not " + DelimiterAccepted);
    return delimiter;
}

void RefuseIdleOptions(const TIdleOptions& options, TSpelling spelling) {
    const auto name = [spelling](const char* word) {
        return OptionName(word, spelling);
    };
    const auto refuse = [](const std::string& option, const std::string& why) {
        throw TUsageError(option + " changes nothing " + why);
    };
    const TOutputFormat format = options.format;
    const struct {
        const char* option;
        bool applies;
        std::string outputs;
    } formatOptions[] = {
        {"dialect", format == TOutputFormat::Sql, name("output") + " sql"},
        {"create-table", format == TOutputFormat::Sql, name("output") + " sql"},
        {"batch", format == TOutputFormat::Sql, name("output") + " sql"},
        {"table", format == TOutputFormat::Sql || format == TOutputFormat::Sqlite,
         name("output") + " sql or " + name("output") + " sqlite"},
        {"append", format == TOutputFormat::Sqlite, name("output") + " sqlite"},
        {"replace", format == TOutputFormat::Sqlite, name("output") + " sqlite"},
        {"csv-delimiter", format == TOutputFormat::Csv, name("output") + " csv"},
        {"csv-bom", format == TOutputFormat::Csv, name("output") + " csv"},
    };
    // Options are checked in table order, and the first one given for a format that does not read
    // it throws.
    for (const auto& [option, applies, outputs] : formatOptions) {
        const std::string spelt = name(option);
        const bool gave =
            std::find(options.given.begin(), options.given.end(), spelt) != options.given.end();
        if (gave && !applies)
            refuse(spelt, "here: it applies to " + outputs + " only");
    }
    // A country shapes only address-derived columns. The message points at --columns when the
    // columns were chosen and at --info or --with otherwise. refuse always throws, so at most one
    // message is raised.
    if (options.countryChosen && !TakesAddresses(options.columns)) {
        if (options.columnsChosen)
            refuse(name("country"), "here: no column of " + name("columns") +
                                        " comes from an address; name one such as city, "
                                        "telephone or national_id");
        refuse(name("country"), "without an address: add " + name("info") +
                                    " address, phone or both, or " + name("with") +
                                    " national-id, bank-account or phone-e164");
    }
}

TAgeRange AgeRangeOf(const std::string& text, TSpelling spelling) {
    const std::optional<TAgeRange> ages = ParseAgeRange(text);
    if (!ages)
        throw TUsageError(OptionName("age", spelling) + " \"" + text + "\" is not " + AgesAccepted);
    return *ages;
}

QDate AsOfDateOf(const std::string& text, TSpelling spelling) {
    // An empty text means today.
    const std::optional<QDate> asOf = text.empty() ? QDate::currentDate() : ParseIsoDate(text);
    // A text shaped like a date that is no day, such as month 13, gets its own message; any other
    // failure lists the accepted form.
    if (!asOf && WrittenAsDate(text))
        throw TUsageError(OptionName("as-of", spelling) + " \"" + text + "\" is no such day");
    if (!asOf)
        throw TUsageError(OptionName("as-of", spelling) + " \"" + text + "\" is not " +
                          DateAccepted);
    return *asOf;
}

void SetDatabaseOutput(TOutputRequest& output, const TDatabaseOutputWords& words,
                       TSpelling spelling) {
    // Fields are filled in as they pass, so after a refusal the ones set before it stay set.
    output.sql.dialect = WordValue(Dialects, words.dialect, OptionName("dialect", spelling));
    // The table name must be non-empty and hold no zero byte; nothing else about it is checked
    // here.
    if (words.table.empty() || words.table.find('\0') != std::string::npos)
        throw TUsageError(OptionName("table", spelling) + " \"" + words.table +
                          "\" is not a table name");
    output.sql.table = words.table;
    output.sql.createTable = words.createTable;
    output.sql.batch =
        WholeNumber(words.batch, OptionName("batch", spelling), BatchAccepted, 1, 1000000);
    if (words.append && words.replace)
        throw TUsageError(OptionName("append", spelling) + " and " +
                          OptionName("replace", spelling) + " exclude each other; choose one");
    // Neither flag given means an existing table is refused.
    output.existingTable = words.append    ? TExistingTable::Append
                           : words.replace ? TExistingTable::Replace
                                           : TExistingTable::Refuse;
}

} // namespace tavrinel::engine
