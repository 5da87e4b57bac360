#include "Request.h"

#include "engine/people/NamesDatabase.h"
#include "engine/schema/SchemaFile.h"
#include "store/SQLConnection.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <random>

namespace tavrinel::engine {

namespace {

double CountScaleOf(const std::string& text, TSpelling spelling) {
    const double scale = PlainDecimalOf(text).value_or(0);
    if (!(scale > 0) || !(scale <= 1e12))
        throw TUsageError(OptionName("count-scale", spelling) + " \"" + text +
                          "\" is not a number above 0 (such as 0.01, 1 or 100)");
    return scale;
}

bool Gave(const TRequestWords& words, const std::string& option) {
    return std::find(words.given.begin(), words.given.end(), option) != words.given.end();
}

} // namespace

TRequest ReadRequest(const TRequestWords& words, TSpelling spelling) {
    const auto name = [spelling](const char* word) {
        return OptionName(word, spelling);
    };
    TRequest request;
    TRecordPlan& plan = request.plan;
    plan.nameFormat = WordValue(NameFormats, words.nameFormat, name("name-format"));
    plan.people.gender = WordValue(Genders, words.gender, name("gender"));
    plan.people.categories = CategoryCaptionsOf(words.categories, spelling);
    const std::optional<TInformationKind> information =
        WordValue(InformationKinds, words.info, name("info"));
    plan.people.country = CountryOf(words.country, spelling);
    plan.count = WholeNumber(words.count, name("count"), CountAccepted, 1);
    if (!words.seed.empty())
        request.seed = WholeNumber(words.seed, name("seed"), SeedAccepted, 0);
    plan.unique = words.unique;
    const TFormatEntry& format = FormatOf(words.format, spelling);
    TOutputRequest& output = request.output;
    output.format = &format;
    output.path = words.path;
    const std::vector<TField> identityFields =
        IdentityFieldsOf(words.identity, words.withWords, spelling);
    plan.syntheticIds = words.syntheticIds;
    plan.uniqueFields = UniqueFieldsOf(words.uniqueFields, spelling);
    plan.people.ages = AgeRangeOf(words.ages, spelling);
    plan.people.asOf = AsOfDateOf(words.asOf, spelling);
    request.asOfGiven = !words.asOf.empty() || Gave(words, name("as-of"));
    if (!words.threads.empty())
        output.threads = static_cast<unsigned>(
            WholeNumber(words.threads, name("threads"), ThreadsAccepted, 1, 1024));
    else
        output.threads = 0;
    if (!words.shard.empty())
        output.shard = ShardPartOf(words.shard, spelling);
    plan.columns = words.columns ? ColumnsOf(*words.columns, format, spelling)
                                 : DefaultColumns(format, information, identityFields);
    SetDatabaseOutput(output, words.database, spelling);
    if (format.target == TFormatTarget::Database && output.path.empty())
        throw TUsageError(name("output") + " " + std::string(format.word) +
                          " writes into a database file; name it with -o FILE");
    output.settings.csv.delimiter = CsvDelimiterOf(words.csvDelimiter, spelling);
    output.settings.csv.byteOrderMark = words.csvByteOrderMark;
    request.schema = words.schema;
    if (Gave(words, name("schema")) && words.schema.empty())
        throw TUsageError(name("schema") + " \"\" names no file");
    if (!words.countScale.empty())
        request.countScale = CountScaleOf(words.countScale, spelling);
    return request;
}

void RefuseIdleRequest(const TRequest& request, const TRequestWords& words, TSpelling spelling) {
    RefuseIdleOptions({request.output.format, request.plan.columns, words.columns.has_value(),
                       !request.plan.people.country.empty(), words.given},
                      spelling);
}

TRequest RequestOf(const TRequestWords& words, TSpelling spelling) {
    TRequest request = ReadRequest(words, spelling);
    RefuseIdleRequest(request, words, spelling);
    RefuseUniqueFieldsNotWritten(request.plan.uniqueFields, request.plan.columns, spelling);
    return request;
}

std::uint64_t FreshSeed() {
    std::random_device device;
    const auto now = static_cast<std::uint64_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count());
    return (std::uint64_t(device()) << 32 ^ device()) ^ now;
}

TRunContent ContentOf(const TRequest& request) {
    if (request.schema.empty()) {
        TRecordPlan plan = request.plan;
        plan.seed = request.seed ? *request.seed : FreshSeed();
        return plan;
    }
    TSchemaJob job{ReadSchemaFile(request.schema), {}};
    const TSchema& schema = job.schema;
    job.settings.seed = request.seed ? *request.seed : schema.seed ? *schema.seed : FreshSeed();
    job.settings.asOf = request.asOfGiven || !schema.asOf ? request.plan.people.asOf : *schema.asOf;
    job.settings.countScale = request.countScale;
    return job;
}

TNamesDatabase::TNamesDatabase(TDatabaseChoice choice, TSpelling spelling)
    : choice_(std::move(choice)), spelling_(spelling) {
    connection_ = std::make_unique<TSQLConnection>(QString::fromStdString(choice_.path),
                                                   TSQLConnection::TAccess::ReadOnly);
    const std::string hint = choice_.named
                                 ? ""
                                 : "; name one with " + (spelling == TSpelling::CommandLine
                                                             ? std::string("--database PATH")
                                                             : std::string("database=\"PATH\""));
    Guarded([&] { RequireNamesDatabase(*connection_, choice_.path, hint); });
}

TNamesDatabase::~TNamesDatabase() = default;

void TNamesDatabase::Fail(const EDatabaseError& error) const {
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
