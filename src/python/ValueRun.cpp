#include "ValueRun.h"

#include "engine/formats/Format.h"
#include "engine/model/Errors.h"
#include "engine/request/DefaultColumns.h"
#include "store/Errors.h"

#include <algorithm>
#include <thread>

namespace tavrinel::python {

namespace {

using engine::TSpelling;
constexpr TSpelling Keyword = TSpelling::Keyword;

unsigned ThreadsOf(const std::string& text) {
    if (text.empty())
        return std::max(1u, std::thread::hardware_concurrency());
    return static_cast<unsigned>(engine::WholeNumber(text, engine::OptionName("threads", Keyword),
                                                     engine::ThreadsAccepted, 1, 1024));
}

} // namespace

TCall CallOf(const TCallWords& words, const TGeneratorSettings& settings) {
    TCall call;
    engine::TRecordPlan& plan = call.plan;
    plan.nameLayout = engine::WordValue(engine::NameFormats, words.nameFormat,
                                        engine::OptionName("name-format", Keyword));
    plan.people.gender =
        engine::WordValue(engine::Genders, words.gender, engine::OptionName("gender", Keyword));
    plan.people.categories = engine::CategoryCaptionsOf(words.categories, Keyword);
    const engine::TContactLines contact = engine::WordValue(engine::InformationKinds, words.info,
                                                            engine::OptionName("info", Keyword));
    plan.people.country = engine::CountryOf(words.country, Keyword);
    plan.count = engine::WholeNumber(words.count, "n", engine::CountAccepted, 1);
    plan.seed = settings.seed;
    plan.unique = words.unique;
    const engine::TFormatWord format =
        engine::WordValue(engine::Formats, words.format, engine::OptionName("output", Keyword));
    call.output.format = format.format;
    call.output.jsonLayout = format.layout;
    const std::vector<engine::TField> identityFields =
        engine::IdentityFieldsOf(words.identity, words.withWords, Keyword);
    plan.syntheticIds = words.syntheticIds;
    plan.uniqueFields = engine::UniqueFieldsOf(words.uniqueFields, Keyword);
    plan.people.ages = engine::AgeRangeOf(words.ages, Keyword);
    plan.people.asOf = settings.asOf;
    call.threads = ThreadsOf(words.threads);
    engine::TShardPart shard;
    if (!words.shard.empty())
        shard = engine::ShardPartOf(words.shard, Keyword);
    call.stretch = engine::ShardOf(plan.count, shard.part, shard.parts);
    plan.columns = words.columns ? engine::ColumnsOf(*words.columns, format.format, Keyword)
                                 : engine::DefaultColumns(format.format, contact, identityFields);
    engine::SetDatabaseOutput(call.output, words.database, Keyword);
    if (words.csvDelimiter)
        call.output.csv.delimiter = engine::CsvDelimiterOf(*words.csvDelimiter, Keyword);
    call.output.csv.byteOrderMark = words.csvByteOrderMark;
    engine::TIdleOptions idle{call.output.format,
                              plan.columns,
                              words.columns.has_value(),
                              !plan.people.country.empty(),
                              {}};
    if (words.csvDelimiter)
        idle.given.push_back(engine::OptionName("csv-delimiter", Keyword));
    if (words.csvByteOrderMark)
        idle.given.push_back(engine::OptionName("csv-bom", Keyword));
    engine::RefuseIdleOptions(idle, Keyword);
    engine::RefuseUniqueFieldsNotWritten(plan.uniqueFields, plan.columns, Keyword);
    return call;
}

void RethrowDatabaseError(const TGeneratorSettings& settings, const std::exception& error) {
    const std::string hint = settings.searched.empty() ? ""
                                                       : " (looked for " + settings.searched +
                                                             "; name one with database=\"PATH\")";
    throw engine::TRunError(settings.databasePath + ": " + error.what() + hint);
}

TValueRun::TValueRun(const TGeneratorSettings& settings, TCall call)
    : settings_(settings), call_(std::move(call)),
      connection_(QString::fromStdString(settings_.databasePath),
                  TSQLConnection::TAccess::ReadOnly),
      database_{connection_, {}}, format_(engine::MakeValuesFormat()) {
    try {
        source_ = std::make_unique<engine::TRecordSource>(database_, call_.plan, *format_,
                                                          settings_.databasePath);
    } catch (const EDatabaseError& error) {
        RethrowDatabaseError(settings_, error);
    }
}

TValueRun::~TValueRun() = default;

void TValueRun::Write(std::uint64_t first, std::uint64_t last, engine::TBlockSink& sink,
                      bool useThreads) const {
    engine::TWriteSettings settings;
    settings.threads = useThreads ? call_.threads : 1;
    try {
        engine::WriteStretch(*source_, *format_, {first, last, false, false}, settings, sink);
    } catch (const EDatabaseError& error) {
        RethrowDatabaseError(settings_, error);
    }
}

void WriteCall(const TGeneratorSettings& settings, const TCall& call,
               const std::function<void()>& betweenBlocks) {
    try {
        TSQLConnection connection(QString::fromStdString(settings.databasePath),
                                  TSQLConnection::TAccess::ReadOnly);
        engine::TWriteSettings write;
        write.threads = call.threads;
        write.progress = [&betweenBlocks](std::uint64_t) {
            betweenBlocks();
        };
        engine::WriteRun(connection, settings.databasePath, call.plan, call.output, call.stretch,
                         write);
    } catch (const EDatabaseError& error) {
        RethrowDatabaseError(settings, error);
    }
}

} // namespace tavrinel::python
