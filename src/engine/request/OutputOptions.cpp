/*
 * Turns the output option words into settings and refuses combinations that cannot work or would
 * change nothing. ColumnsOf parses a user's column list and DefaultColumns builds one otherwise;
 * RefuseUniqueFieldsNotWritten and RefuseIdleOptions then check the finished columns against the
 * other options given. Each refusal throws TUsageError naming the option in the caller's spelling,
 * command line or schema.
 */
#include "OutputOptions.h"

#include "engine/formats/SqlDialect.h"
#include "generation/RecordLines.h"

#include <algorithm>

namespace tavrinel::engine {

namespace {

// True when any column writes one of `fields`; an empty column list always gives false.
bool Writes(const std::vector<TColumn>& columns, std::initializer_list<TField> fields) {
    return std::any_of(columns.begin(), columns.end(), [&](const TColumn& column) {
        return std::find(fields.begin(), fields.end(), column.field) != fields.end();
    });
}

// Whether a column's value is one that `decides` says depends on what the
// option chose.
bool AnyColumn(const std::vector<TColumn>& columns, bool (*decides)(TField)) {
    return std::any_of(columns.begin(), columns.end(),
                       [decides](const TColumn& column) { return decides(column.field); });
}

// Each default column is named by its field's key.
void Add(std::vector<TColumn>& columns, TField field) {
    columns.push_back({field, std::string(InfoOf(field).key)});
}

// Adds a group's fields in NameableFields' order; a field of the group that is not in that list is
// never added.
void AddGroup(std::vector<TColumn>& columns, TFieldGroup group) {
    for (const TField field : NameableFields()) {
        if (InfoOf(field).group == group)
            Add(columns, field);
    }
}

} // namespace

// Every format passes the filter, and the same separator stands between all words, the last two
// included, unlike the " or " ColumnsOf uses.
std::string FormatsAccepted(const char* separator) {
    return FormatWords([](const TFormatEntry&) { return true; }, separator, separator);
}

const TFormatEntry& FormatOf(const std::string& word, TSpelling spelling) {
    const TFormatEntry* format = FormatNamed(word);
    // An unknown word is refused with the list of known words; the dereference at the end relies
    // on Reject not returning.
    if (!format) {
        std::vector<std::string> words;
        for (const TFormatEntry* known : Formats())
            words.emplace_back(known->word);
        Reject(OptionName("output", spelling), word, FormatsAccepted(", "), words);
    }
    return *format;
}

std::vector<TColumn> ColumnsOf(const std::string& list, const TFormatEntry& format,
                               TSpelling spelling) {
    const std::string option = OptionName("columns", spelling);
    // Builds the error without throwing it, so each caller writes `throw reject(...)`; every
    // message ends with the accepted fields.
    const auto reject = [&](const std::string& why) {
        return TUsageError(option + " " + why + "; available: " + FieldsAccepted());
    };
    // Window-layout formats write fixed blocks of lines, so any column list is refused there, and
    // the message names the formats that do take one.
    if (format.windowLayout)
        throw TUsageError(option + " does not apply to " + OptionName("output", spelling) + " " +
                          std::string(format.word) + ", which keeps the window's layout; choose " +
                          FormatWords([](const TFormatEntry& other) { return !other.windowLayout; },
                                      ", ", " or "));
    std::vector<TColumn> columns;
    // Splitting keeps empty parts, so "email,,city" or a trailing comma reaches the empty-entry
    // check.
    for (const QString& item : QString::fromStdString(list).split(QLatin1Char(','))) {
        const QString trimmed = item.trimmed();
        if (trimmed.isEmpty())
            throw reject("\"" + list + "\" has an empty entry");
        // Without a colon indexOf gives -1 and left(-1) returns the whole entry, so key and name
        // are the same: "email" gives key and name "email", "email:mail" gives key "email" and
        // name "mail".
        const qsizetype colon = trimmed.indexOf(QLatin1Char(':'));
        const std::string key = trimmed.left(colon).trimmed().toStdString();
        const std::string name = colon < 0 ? key : trimmed.mid(colon + 1).trimmed().toStdString();
        const std::optional<TField> field = FieldNamed(key);
        if (!field)
            throw reject("names an unknown field \"" + key + "\"");
        // Reachable only with a colon, as in "email:"; without one the name is the key, already
        // found as a field.
        if (name.empty())
            throw reject("gives \"" + key + "\" an empty name");
        // Column names must differ, but one field may be written twice under two names, as in
        // "email,email:mail".
        for (const TColumn& column : columns) {
            if (column.name == name)
                throw reject("names the column \"" + name + "\" twice");
        }
        columns.push_back({*field, name});
    }
    return columns;
}

// Same order as the plain DefaultColumns, with the contact lines read from the information kind;
// no kind gives the name and identity fields only.
std::vector<TColumn> DefaultColumns(const TFormatEntry& format,
                                    std::optional<TInformationKind> information,
                                    const std::vector<TField>& identityFields) {
    const bool address = information && WantsAddress(*information);
    const bool telephone = information && WantsTelephone(*information);
    std::vector<TColumn> columns;
    if (format.windowLayout) {
        Add(columns, TField::NameBlock);
        if (address)
            Add(columns, TField::AddressBlock);
        if (telephone)
            Add(columns, TField::TelephoneBlock);
    } else {
        AddGroup(columns, TFieldGroup::Name);
        if (address)
            AddGroup(columns, TFieldGroup::Address);
        if (telephone)
            AddGroup(columns, TFieldGroup::Telephone);
    }
    for (const TField field : NameableFields()) {
        if (std::find(identityFields.begin(), identityFields.end(), field) != identityFields.end())
            Add(columns, field);
    }
    return columns;
}

void RefuseUniqueFieldsNotWritten(const TUniqueFields& unique, const std::vector<TColumn>& columns,
                                  TSpelling spelling) {
    // Each unique field pairs with whether no column writes it; a telephone counts as written in
    // any of its three forms, the text block included.
    const std::pair<bool, const char*> missing[] = {
        {unique.email && !Writes(columns, {TField::Email}), "email"},
        {unique.username && !Writes(columns, {TField::Username}), "username"},
        {unique.nationalId && !Writes(columns, {TField::NationalId}), "national-id"},
        {unique.bankAccount && !Writes(columns, {TField::BankAccount}), "bank-account"},
        {unique.phone &&
             !Writes(columns, {TField::Telephone, TField::PhoneE164, TField::TelephoneBlock}),
         "phone"},
    };
    // Only the first missing field, in this order, is reported.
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
    // "\t" as two characters means a tab; any text other than one byte becomes NUL and is refused.
    // Example: ";" gives ';', "ab" gives '\0'. What passes is a tab or a printable ASCII byte from
    // space to '~' other than the quote.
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
    // Throws, so each call of refuse ends this function.
    const auto refuse = [](const std::string& option, const std::string& why) {
        throw TUsageError(option + " changes nothing " + why);
    };
    // Each format's own options, in the order the formats list them, and
    // the outputs that read each.
    std::vector<std::string_view> formatOptions;
    // Collects every format's option names once, in first-seen order and skipping empty ones, so
    // an option several formats share is checked and reported once.
    for (const TFormatEntry* format : Formats())
        for (const std::string_view option : format->options)
            if (!option.empty() && std::find(formatOptions.begin(), formatOptions.end(), option) ==
                                       formatOptions.end())
                formatOptions.push_back(option);
    for (const std::string_view option : formatOptions) {
        const std::string spelt = OptionName(option, spelling);
        const bool gave =
            std::find(options.given.begin(), options.given.end(), spelt) != options.given.end();
        // An option is idle only when it was given and the chosen format does not read it; the
        // message then lists every format that does, joined by " or ".
        if (!gave || options.format->Reads(option))
            continue;
        std::string outputs;
        for (const TFormatEntry* format : Formats())
            if (format->Reads(option))
                outputs += (outputs.empty() ? "" : " or ") + name("output") + " " +
                           std::string(format->word);
        refuse(spelt, "here: it applies to " + outputs + " only");
    }
    const auto gave = [&](const char* word) {
        return std::find(options.given.begin(), options.given.end(), name(word)) !=
               options.given.end();
    };
    // as-of and age only matter when some column's value is decided by the birth date.
    if (!AnyColumn(options.columns, BirthDateDecides))
        for (const char* word : {"as-of", "age"})
            if (gave(word))
                refuse(name(word), "here: no field of this run comes from the birth date; add " +
                                       name("with") + " birthdate, age or national-id");
    if (gave("synthetic-ids") && !Writes(options.columns, {TField::NationalId}))
        refuse(name("synthetic-ids"), "here: the run writes no national identity number; add " +
                                          name("with") + " national-id");
    // With chosen columns the message asks for an address-derived column; otherwise it points at
    // the options that add one. The first refuse throws, so the second is reached only when the
    // columns were not chosen.
    if (options.countryChosen && !AnyColumn(options.columns, CountryDecides)) {
        if (options.columnsChosen)
            refuse(name("country"), "here: no column of " + name("columns") +
                                        " comes from an address; name one such as city, "
                                        "telephone or national_id");
        refuse(name("country"), "without an address: add " + name("info") +
                                    " address, phone or both, or " + name("with") +
                                    " national-id, bank-account or phone-e164");
    }
}

void SetDatabaseOutput(TOutputRequest& output, const TDatabaseOutputWords& words,
                       TSpelling spelling) {
    TSqlSettings& sql = output.settings.sql;
    // Each check throws on the first bad word, leaving the settings before it already assigned.
    sql.dialect = WordValue(Dialects, words.dialect, OptionName("dialect", spelling));
    if (words.table.empty() || words.table.find('\0') != std::string::npos)
        throw TUsageError(OptionName("table", spelling) + " \"" + words.table +
                          "\" is not a table name");
    sql.table = words.table;
    sql.createTable = words.createTable;
    // The batch is first held to 1 to 1000000, then to the dialect's own row limit for one INSERT.
    sql.batch = WholeNumber(words.batch, OptionName("batch", spelling), BatchAccepted, 1, 1000000);
    if (const std::size_t most = MaxBatchRows(sql.dialect); sql.batch > most)
        throw TUsageError(OptionName("batch", spelling) + " " + words.batch +
                          " is more rows than " + OptionName("dialect", spelling) + " " +
                          std::string(DialectName(sql.dialect)) + " takes in one INSERT: at most " +
                          std::to_string(most));
    if (words.append && words.replace)
        throw TUsageError(OptionName("append", spelling) + " and " +
                          OptionName("replace", spelling) + " exclude each other; choose one");
    // Neither flag gives Refuse; both together were already rejected above.
    output.existingTable = words.append    ? TExistingTable::Append
                           : words.replace ? TExistingTable::Replace
                                           : TExistingTable::Refuse;
}

} // namespace tavrinel::engine
