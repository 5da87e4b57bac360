#pragma once

// A run of records made as values rather than bytes, for the Python module:
// the same request, seed and record numbers as tavrinel-generate, so record
// i is the command line's record i.

#include "engine/model/Block.h"
#include "engine/output/OrderedWriter.h"
#include "engine/people/RecordSource.h"
#include "engine/people/RowTable.h"
#include "engine/request/Request.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tavrinel::python {

// A request's people plan, with its seed, and its records' stretch.
struct TPeopleCall {
    engine::TRecordPlan plan;
    engine::TStretch stretch;
    // Threads that make records.
    unsigned threads = 1;
};
TPeopleCall PeopleCallOf(const engine::TRequest& request);

// The records of a call as values, made block by block in record order.
class TValueRecords {
public:
    TValueRecords(const engine::TDatabaseChoice& database, TPeopleCall call);
    ~TValueRecords();

    const std::vector<engine::TColumn>& Columns() const { return call_.plan.columns; }
    // Records [first, last) into `sink` on the call's threads; the calling
    // thread is the one that hands blocks to the sink.
    void Write(std::uint64_t first, std::uint64_t last, engine::TBlockSink& sink,
               bool useThreads = true) const;

private:
    TPeopleCall call_;
    engine::TNamesDatabase database_;
    engine::TSharedDatabase shared_;
    std::unique_ptr<engine::TPeopleValues> values_;
};

// Writes a request's records to its output file, as tavrinel-generate -o
// does; `betweenBlocks` is called after each block and ends the run by
// raising.
void WriteRequest(const engine::TDatabaseChoice& database, const engine::TRequest& request,
                  const std::function<void()>& betweenBlocks);

} // namespace tavrinel::python
