/*
 * Reads the option words of one request into a TRequest, refuses contradictory or idle options,
 * and turns the request into what a run produces. RequestOf is the usual path: ReadRequest parses
 * and checks each word, then RefuseIdleRequest and RefuseUniqueFieldsNotWritten test the finished
 * columns, which exist only after parsing. ContentOf settles the seed, for a plain record plan or
 * for a schema file's job. TNamesDatabase opens the names database read-only and turns its errors
 * into run errors.
 */
#include "Request.h"

#include "engine/people/NamesDatabase.h"
#include "engine/schema/SchemaFile.h"
#include "generation/RecordLines.h"
#include "store/SQLConnection.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <new>
#include <random>

namespace tavrinel::engine {

namespace {

double CountScaleOf(const std::string& text, TSpelling spelling) {
    // An unreadable text gives 0, refused like any value not above 0; the negated comparisons also
    // refuse NaN, and anything above 1e12 is refused.
    const double scale = PlainDecimalOf(text).value_or(0);
    if (!(scale > 0) || !(scale <= 1e12))
        throw TUsageError(OptionName("count-scale", spelling) + " \"" + text +
                          "\" is not a number above 0 (such as 0.01, 1 or 100)");
    return scale;
}

bool Gave(const TRequestWords& words, const std::string& option) {
    return std::find(words.given.begin(), words.given.end(), option) != words.given.end();
}

bool EndsWithAnyCase(const std::string& text, std::string_view ending) {
    // The tail is compared with SameWord, so "OUT.TSV" ends with ".tsv"; text shorter than the
    // ending never matches.
    return text.size() >= ending.size() &&
           SameWord(text.substr(text.size() - ending.size()),
                    QString::fromLatin1(ending.data(), qsizetype(ending.size())));
}

// The format --output names, else the one the file's name says, else text;
// a name that says another format than --output is refused.
const TFormatEntry& OutputFormatOf(const TRequestWords& words, TSpelling spelling) {
    // Without --output the file's name decides, else words.format. Example: "-o a.csv" alone gives
    // csv; "-o a.csv --output json" is refused as a contradiction.
    const TFormatEntry* named = FormatOfFileName(words.path);
    if (!Gave(words, OptionName("output", spelling)))
        return named ? *named : FormatOf(words.format, spelling);
    const TFormatEntry& format = FormatOf(words.format, spelling);
    if (named && named != &format)
        throw TUsageError(OptionName("output", spelling) + " " + std::string(format.word) +
                          " contradicts " + OptionName("o", spelling) + " " + words.path +
                          ", whose name says " + std::string(named->word) + "; leave " +
                          OptionName("output", spelling) + " out, or end the name in " +
                          std::string(format.extension));
    return format;
}

// The telephone number --with phone asks for comes with the contact lines,
// as --info phone gives it.
std::optional<TInformationKind> WithTelephone(std::optional<TInformationKind> information) {
    // Example: none gives telephone only, address gives address and telephone, telephone or both
    // stay as they are.
    if (!information)
        return TInformationKind::Telephone;
    return WantsAddress(*information) ? TInformationKind::AddressAndTelephone : *information;
}

} // namespace

TRequest ReadRequest(const TRequestWords& words, TSpelling spelling) {
    const auto name = [spelling](const char* word) {
        return OptionName(word, spelling);
    };
    // File names are checked for NUL bytes before any other word is read.
    RefuseNulInFileName(name("o"), words.path);
    RefuseNulInFileName(name("schema"), words.schema);
    TRequest request;
    TRecordPlan& plan = request.plan;
    plan.spelling = spelling;
    plan.nameFormat = WordValue(NameFormats, words.nameFormat, name("name-format"));
    plan.people.gender = WordValue(Genders, words.gender, name("gender"));
    plan.people.categories = CategoryCaptionsOf(words.categories, spelling);
    std::optional<TInformationKind> information =
        WordValue(InformationKinds, words.info, name("info"));
    plan.people.country = CountryOf(words.country, spelling);
    plan.count = WholeNumber(words.count, name("count"), CountAccepted, 1);
    // Without --seed the seed stays unset; ContentOf draws one later.
    if (!words.seed.empty())
        request.seed = WholeNumber(words.seed, name("seed"), SeedAccepted, 0);
    plan.unique = words.unique;
    const TFormatEntry& format = OutputFormatOf(words, spelling);
    TOutputRequest& output = request.output;
    output.format = &format;
    output.path = words.path;
    std::vector<TField> identityFields =
        IdentityFieldsOf(words.identity, words.withWords, spelling);
    // Telephone is not an identity column: it is removed and becomes the telephone contact line,
    // which then shapes the default columns.
    if (std::erase(identityFields, TField::Telephone) > 0)
        information = WithTelephone(information);
    plan.syntheticIds = words.syntheticIds;
    plan.uniqueFields = UniqueFieldsOf(words.uniqueFields, spelling);
    plan.people.ages = AgeRangeOf(words.ages, spelling);
    plan.people.asOf = AsOfDateOf(words.asOf, spelling);
    // as-of counts as given even when given empty, so ContentOf can tell it apart from a schema's
    // own date.
    request.asOfGiven = !words.asOf.empty() || Gave(words, name("as-of"));
    if (!words.threads.empty())
        output.threads = static_cast<unsigned>(
            WholeNumber(words.threads, name("threads"), ThreadsAccepted, 1, 1024));
    else
        output.threads = 0;
    if (!words.shard.empty())
        output.shard = ShardPartOf(words.shard, spelling);
    // Columns are made only after the identity fields and information kind are settled, since the
    // default list depends on both.
    plan.columns = words.columns ? ColumnsOf(*words.columns, format, spelling)
                                 : DefaultColumns(format, information, identityFields);
    // Database settings are read for every format, so a bad dialect, table or batch is refused
    // even when writing a file.
    SetDatabaseOutput(output, words.database, spelling);
    if (format.target == TFormatTarget::Database && output.path.empty())
        throw TUsageError(name("output") + " " + std::string(format.word) +
                          " writes into a database file; name it with -o FILE");
    output.settings.csv.delimiter = CsvDelimiterOf(words.csvDelimiter, spelling);
    // A .tsv file holds tab-separated values.
    if (&format == FormatNamed("csv") && EndsWithAnyCase(words.path, ".tsv")) {
        if (Gave(words, name("csv-delimiter")) && output.settings.csv.delimiter != '\t')
            throw TUsageError(name("csv-delimiter") + " \"" + Visible(words.csvDelimiter) +
                              "\" contradicts " + name("o") + " " + words.path +
                              ", whose name says tab-separated values; leave it out");
        output.settings.csv.delimiter = '\t';
    }
    output.settings.csv.byteOrderMark = words.csvByteOrderMark;
    request.schema = words.schema;
    // An explicitly empty schema is refused, since an empty path is what means no schema.
    if (Gave(words, name("schema")) && words.schema.empty())
        throw TUsageError(name("schema") + " \"\" names no file");
    if (!words.countScale.empty())
        request.countScale = CountScaleOf(words.countScale, spelling);
    return request;
}

void RefuseIdleRequest(const TRequest& request, const TRequestWords& words, TSpelling spelling) {
    // The country counts as chosen whenever the plan's country is non-empty.
    RefuseIdleOptions({request.output.format, request.plan.columns, words.columns.has_value(),
                       !request.plan.people.country.empty(), words.given},
                      spelling);
}

// Idle options are refused before unwritten unique fields, so when both apply the idle-option
// message is the one reported.
TRequest RequestOf(const TRequestWords& words, TSpelling spelling) {
    TRequest request = ReadRequest(words, spelling);
    RefuseIdleRequest(request, words, spelling);
    RefuseUniqueFieldsNotWritten(request.plan.uniqueFields, request.plan.columns, spelling);
    return request;
}

// Two 32-bit draws form the high and low halves (<< binds tighter than ^), then the clock count is
// mixed in.
std::uint64_t FreshSeed() {
    std::random_device device;
    const auto now = static_cast<std::uint64_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count());
    return (std::uint64_t(device()) << 32 ^ device()) ^ now;
}

TRunContent ContentOf(const TRequest& request) {
    if (request.schema.empty()) {
        // The plan is copied so the request keeps its unset seed.
        TRecordPlan plan = request.plan;
        plan.seed = request.seed ? *request.seed : FreshSeed();
        return plan;
    }
    TSchemaJob job{ReadSchemaFile(request.schema), {}};
    const TSchema& schema = job.schema;
    // Seed order: --seed, then the schema's seed, then a fresh one.
    job.settings.seed = request.seed ? *request.seed : schema.seed ? *schema.seed : FreshSeed();
    // As-of order: a given --as-of, else the schema's date, else the plan's default.
    job.settings.asOf = request.asOfGiven || !schema.asOf ? request.plan.people.asOf : *schema.asOf;
    job.settings.countScale = request.countScale;
    return job;
}

TNamesDatabase::TNamesDatabase(TDatabaseChoice choice, TSpelling spelling)
    : choice_(std::move(choice)), spelling_(spelling) {
    RefuseNulInFileName(OptionName("database", spelling), choice_.path);
    connection_ = std::make_unique<TSQLConnection>(QString::fromStdString(choice_.path),
                                                   TSQLConnection::TAccess::ReadOnly);
    // The hint is added only when the caller did not name the path, spelt for the command line or
    // for the schema form.
    const std::string hint = choice_.named
                                 ? ""
                                 : "; name one with " + (spelling == TSpelling::CommandLine
                                                             ? std::string("--database PATH")
                                                             : std::string("database=\"PATH\""));
    Guarded([&] { RequireNamesDatabase(*connection_, choice_.path, hint); });
}

TNamesDatabase::~TNamesDatabase() = default;

void TNamesDatabase::Fail(const EDatabaseError& error) const {
    // Running out of memory is rethrown as std::bad_alloc instead of a run error.
    if (dynamic_cast<const EOutOfMemory*>(&error))
        throw std::bad_alloc();
    // The search hint appears only when a searched location was recorded.
    const std::string hint =
        choice_.searched.empty()
            ? ""
            : " (looked for " + choice_.searched + "; name one with " +
                  (spelling_ == TSpelling::CommandLine ? std::string("--database PATH")
                                                       : std::string("database=\"PATH\"")) +
                  ")";
    throw TRunError(choice_.path + ": " + error.what() + hint);
}

} // namespace tavrinel::engine
