#include "ValueRecords.h"

#include "engine/output/Write.h"

#include <algorithm>
#include <thread>
#include <variant>

namespace tavrinel::python {

namespace {

using engine::TSpelling;

// One thread per core unless the call says otherwise.
unsigned ThreadsOf(const engine::TOutputRequest& output) {
    return output.threads > 0 ? output.threads : std::max(1u, std::thread::hardware_concurrency());
}

} // namespace

TPeopleCall PeopleCallOf(const engine::TRequest& request) {
    TPeopleCall call;
    call.plan = std::get<engine::TRecordPlan>(engine::ContentOf(request));
    call.stretch =
        engine::ShardOf(call.plan.count, request.output.shard.part, request.output.shard.parts);
    call.threads = ThreadsOf(request.output);
    return call;
}

TValueRecords::TValueRecords(const engine::TDatabaseChoice& database, TPeopleCall call)
    : call_(std::move(call)),
      database_(database, TSpelling::Keyword), shared_{database_.Connection(), {}} {
    database_.Guarded([&] {
        values_ = std::make_unique<engine::TPeopleValues>(shared_, call_.plan, database_.Path());
    });
}

TValueRecords::~TValueRecords() = default;

void TValueRecords::Write(std::uint64_t first, std::uint64_t last, engine::TBlockSink& sink,
                          bool useThreads) const {
    engine::TWriteSettings settings;
    settings.threads = useThreads ? call_.threads : 1;
    database_.Guarded([&] {
        engine::WriteBlocks([this](engine::TBlock& block, std::uint64_t from,
                                   std::uint64_t to) { values_->Append(block, from, to); },
                            {first, last, false, false}, settings, sink);
    });
}

void WriteRequest(const engine::TDatabaseChoice& database, const engine::TRequest& request,
                  const std::function<void()>& betweenBlocks) {
    engine::TNamesDatabase names(database, TSpelling::Keyword);
    engine::TOutputRequest output = request.output;
    output.threads = ThreadsOf(output);
    output.progress = [&betweenBlocks](const std::string&, std::uint64_t, std::uint64_t) {
        betweenBlocks();
    };
    const engine::TRunContent content = engine::ContentOf(request);
    names.Guarded([&] { engine::WriteRun(names.Connection(), names.Path(), content, output); });
}

} // namespace tavrinel::python
