#include "Options.h"

#include "cli/BuildInfo.h"
#include "generation/Choices.h"
#include "generation/SqlText.h"

#include <CLI/CLI.hpp>
#include <QStringList>
#include <algorithm>
#include <charconv>
#include <utility>

namespace tavrinel::cli {

namespace {

const std::string Program = "tavrinel-generate";

template <typename T> using TWords = std::initializer_list<std::pair<const char*, T>>;

const TWords<TNameFormat> NameFormats = {{"first", TNameFormat::FirstName},
                                         {"last", TNameFormat::LastName},
                                         {"full", TNameFormat::FirstAndLast},
                                         {"initial", TNameFormat::FirstInitialLast}};
const TWords<TGender> Genders = {
    {"male", TGender::Male}, {"female", TGender::Female}, {"either", TGender::Either}};
const TWords<std::optional<TInformationKind>> InformationKinds = {
    {"none", std::nullopt},
    {"address", TInformationKind::Address},
    {"phone", TInformationKind::Telephone},
    {"both", TInformationKind::AddressAndTelephone}};
const TWords<TOutputFormat> Formats = {{"text", TOutputFormat::Text},
                                       {"csv", TOutputFormat::Csv},
                                       {"json", TOutputFormat::Json},
                                       {"jsonl", TOutputFormat::JsonLines}};
const TWords<TListing> Listings = {{"categories", TListing::Categories},
                                   {"countries", TListing::Countries}};
const TWords<TIdentityField> IdentityFields = {
    {"email", TIdentityField::Email},          {"username", TIdentityField::Username},
    {"birthdate", TIdentityField::Birthdate},  {"age", TIdentityField::Age},
    {"phone-e164", TIdentityField::PhoneE164}, {"country-code", TIdentityField::CountryCode}};

template <typename T> std::string Alternatives(TWords<T> words, const char* separator) {
    std::string text;
    for (const auto& [word, value] : words)
        text += (text.empty() ? "" : separator) + std::string(word);
    return text;
}

std::string Joined(const QStringList& values) {
    return values.join(QStringLiteral(", ")).toStdString();
}

std::string CategoriesAccepted() {
    return Joined(CategoryCaptions());
}
std::string CountriesAccepted() {
    return "random, " + Joined(CountryNames());
}
const char* const CountAccepted = "a whole number from 1 to 18446744073709551615";
const char* const SeedAccepted = "a whole number from 0 to 18446744073709551615";
const char* const AgesAccepted = "MIN-MAX, whole numbers with 0 <= MIN <= MAX <= 120";
const char* const DateAccepted = "a date written YYYY-MM-DD";

[[noreturn]] void Reject(const char* option, const std::string& value,
                         const std::string& accepted) {
    throw TUsageError(Program + ": " + option + " \"" + value +
                      "\" is unknown; accepted: " + accepted);
}

bool SameWord(const std::string& left, const QString& right) {
    return SameTextAscii(QString::fromStdString(left), right);
}

template <typename T> T WordValue(TWords<T> words, const std::string& value, const char* what) {
    for (const auto& [word, result] : words) {
        if (SameWord(value, QString::fromLatin1(word)))
            return result;
    }
    Reject(what, value, Alternatives(words, ", "));
}

// One of `names`, matched letter-case-blind, as the list spells it; -1 when none.
qsizetype IndexIn(const QStringList& names, const std::string& value) {
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (SameWord(value, names.at(i)))
            return i;
    }
    return -1;
}

std::uint64_t WholeNumber(const std::string& text, const char* option, const char* accepted,
                          std::uint64_t lowest) {
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || value < lowest)
        throw TUsageError(Program + ": " + option + " \"" + text + "\" is not " + accepted);
    return value;
}

QStringList CategoryCaptionsOf(const std::vector<std::string>& arguments) {
    QStringList captions;
    for (const std::string& argument : arguments) {
        for (const QString& part : QString::fromStdString(argument).split(QLatin1Char(','))) {
            const std::string name = part.trimmed().toStdString();
            const qsizetype index = IndexIn(CategoryCaptions(), name);
            if (index < 0)
                Reject("--category", name, CategoriesAccepted());
            captions.append(CategoryCaptions().at(index));
        }
    }
    return captions;
}

void SetCountry(TSelection& selection, const std::string& country) {
    if (SameWord(country, QStringLiteral("random")))
        return;
    const qsizetype index = IndexIn(CountryNames(), country);
    if (index < 0)
        Reject("--country", country, CountriesAccepted());
    selection.countryIndex = static_cast<int>(index) + 1;
    selection.country = CountryNames().at(index);
}

// What each option accepts, to finish CLI11's own messages (a missing value).
std::string AcceptedFor(const std::string& option) {
    const std::pair<const char*, std::string> accepted[] = {
        {"--name-format", Alternatives(NameFormats, ", ")},
        {"--gender", Alternatives(Genders, ", ")},
        {"--category", CategoriesAccepted()},
        {"--info", Alternatives(InformationKinds, ", ")},
        {"--country", CountriesAccepted()},
        {"--count", CountAccepted},
        {"--seed", SeedAccepted},
        {"--output", Alternatives(Formats, ", ")},
        {"--list", Alternatives(Listings, ", ")},
        {"--with", Alternatives(IdentityFields, ", ")},
        {"--age", AgesAccepted},
        {"--as-of", DateAccepted},
        {"-o", "a file name"},
        {"--database", "the path of a names database"},
    };
    for (const auto& [name, values] : accepted) {
        if (option == name)
            return values;
    }
    return {};
}

// CLI11 starts the message of a missing value with the option's name.
std::string UsageMessage(const CLI::ParseError& error) {
    const std::string message = error.what();
    const std::string option = message.substr(0, message.find(':'));
    const std::string accepted = AcceptedFor(option);
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) && !accepted.empty())
        return Program + ": " + option + " needs a value; accepted: " + accepted;
    return Program + ": " + message + " (see --help)";
}

struct TRawOptions {
    std::string nameFormat = "full";
    std::string gender = "either";
    std::vector<std::string> categories;
    std::string info = "none";
    std::string country = "random";
    std::string count = "1";
    std::string seed;
    bool unique = false;
    std::string format = "text";
    std::string outputFile;
    std::string database;
    std::string listing;
    std::vector<std::string> identityFields;
    bool wholeIdentity = false;
    std::string ages = "18-80";
    std::string asOf;
};

void Declare(CLI::App& app, TRawOptions& raw) {
    app.set_version_flag("--version", Program + " " + TavrinelVersion,
                         "Print the version and exit");
    app.add_option("--name-format", raw.nameFormat, "How much of the name the name line shows")
        ->type_name(Alternatives(NameFormats, "|"))
        ->capture_default_str();
    app.add_option("--gender", raw.gender, "Gender of the names")
        ->type_name(Alternatives(Genders, "|"))
        ->capture_default_str();
    app.add_option("--category", raw.categories,
                   "Name category; repeat it or give a comma list (default: all categories)")
        ->type_name("NAME");
    app.add_option("--info", raw.info, "Address and telephone number after the name")
        ->type_name(Alternatives(InformationKinds, "|"))
        ->capture_default_str();
    app.add_option("--country", raw.country, "Country of the addresses")
        ->type_name("NAME|random")
        ->capture_default_str();
    app.add_option("--count", raw.count, "Number of records")
        ->type_name("N")
        ->capture_default_str();
    app.add_option("--seed", raw.seed,
                   "Start the random numbers here: the same seed, options and database give the "
                   "same output (default: a new seed each run)")
        ->type_name("S");
    app.add_flag("--unique", raw.unique, "No two records share a name line");
    app.add_option("--output", raw.format, "Output format")
        ->type_name(Alternatives(Formats, "|"))
        ->capture_default_str();
    app.add_option("-o", raw.outputFile, "Write to FILE instead of standard output")
        ->type_name("FILE");
    app.add_option("--database", raw.database,
                   "Names database (default: Tavrinel.sqlite in the working directory, else the "
                   "one installed with the program)")
        ->type_name("PATH");
    app.add_option("--list", raw.listing,
                   "Print the categories or countries the database holds, with row counts")
        ->type_name(Alternatives(Listings, "|"));
    app.add_option("--with", raw.identityFields,
                   "Identity fields after the others; repeat it or give a comma list")
        ->type_name(Alternatives(IdentityFields, ","));
    app.add_flag("--identity", raw.wholeIdentity, "Every identity field of --with");
    app.add_option("--age", raw.ages, "Ages the birth dates give on the --as-of date")
        ->type_name("MIN-MAX")
        ->capture_default_str();
    app.add_option("--as-of", raw.asOf,
                   "Date on which the ages hold (default: today; set it for reproducible runs)")
        ->type_name("YYYY-MM-DD");
    app.footer("Categories: " + CategoriesAccepted() +
               ".\n\"English\" names are the \"Welsh\" "
               "rows, as in the window.\nCountries: " +
               Joined(CountryNames()) + ".");
}

TIdentityOptions IdentityOptionsOf(const TRawOptions& raw) {
    TIdentityOptions identity;
    if (raw.wholeIdentity)
        identity.wanted.fill(true);
    for (const std::string& argument : raw.identityFields) {
        for (const QString& part : QString::fromStdString(argument).split(QLatin1Char(','))) {
            const TIdentityField field =
                WordValue(IdentityFields, part.trimmed().toStdString(), "--with");
            identity.wanted[static_cast<std::size_t>(field)] = true;
        }
    }
    const std::optional<TAgeRange> ages = ParseAgeRange(raw.ages);
    if (!ages)
        throw TUsageError(Program + ": --age \"" + raw.ages + "\" is not " + AgesAccepted);
    identity.ages = *ages;
    const std::optional<QDate> asOf =
        raw.asOf.empty() ? QDate::currentDate() : ParseIsoDate(raw.asOf);
    if (!asOf)
        throw TUsageError(Program + ": --as-of \"" + raw.asOf + "\" is not " + DateAccepted);
    identity.asOf = *asOf;
    return identity;
}

TOptions Interpret(const TRawOptions& raw) {
    TOptions options;
    TSelection& selection = options.selection;
    selection.nameFormat = WordValue(NameFormats, raw.nameFormat, "--name-format");
    selection.gender = WordValue(Genders, raw.gender, "--gender");
    selection.categories = CategoryCaptionsOf(raw.categories);
    selection.categoryMode =
        selection.categories.isEmpty() ? TCategoryMode::All : TCategoryMode::Specific;
    const std::optional<TInformationKind> kind = WordValue(InformationKinds, raw.info, "--info");
    selection.includeInformation = kind.has_value();
    selection.informationKind = kind.value_or(TInformationKind::AddressAndTelephone);
    SetCountry(selection, raw.country);
    selection.country =
        selection.countryIndex == 0 ? QStringLiteral("Random country") : selection.country;

    options.count = WholeNumber(raw.count, "--count", CountAccepted, 1);
    if (!raw.seed.empty())
        options.seed = WholeNumber(raw.seed, "--seed", SeedAccepted, 0);
    options.unique = raw.unique;
    options.format = WordValue(Formats, raw.format, "--output");
    options.outputFile = raw.outputFile;
    options.database = raw.database;
    if (!raw.listing.empty())
        options.listing = WordValue(Listings, raw.listing, "--list");
    options.identity = IdentityOptionsOf(raw);
    return options;
}

} // namespace

bool TIdentityOptions::Any() const {
    return std::find(wanted.begin(), wanted.end(), true) != wanted.end();
}

TCommandLine ParseCommandLine(int argc, const char* const* argv) {
    CLI::App app("Writes random names, with addresses and telephone numbers on request, from "
                 "Tavrinel's names database.",
                 Program);
    TRawOptions raw;
    Declare(app, raw);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        return {{}, app.help()};
    } catch (const CLI::CallForVersion& version) {
        return {{}, std::string(version.what()) + "\n"};
    } catch (const CLI::ParseError& error) {
        throw TUsageError(UsageMessage(error));
    }
    return {Interpret(raw), std::nullopt};
}

} // namespace tavrinel::cli
