#pragma once

// A run of records made as values rather than bytes, for the Python module:
// the same plan, seed and record numbers as tavrinel-generate, so record i
// is the command line's record i.

#include "engine/model/Plan.h"
#include "engine/output/OrderedWriter.h"
#include "engine/output/WriteRun.h"
#include "engine/people/RecordSource.h"
#include "engine/people/RowTable.h"
#include "engine/request/Settings.h"
#include "store/SQLConnection.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavrinel::python {

// One call's options as its keyword arguments give them, before they are read.
struct TCallWords {
    std::string count = "1";
    std::string nameFormat = "full";
    std::string gender = "either";
    std::vector<std::string> categories;
    std::string info = "none";
    std::string country = "random";
    bool unique = false;
    std::vector<std::string> withWords;
    bool identity = false;
    bool syntheticIds = false;
    std::vector<std::string> uniqueFields;
    std::optional<std::string> columns;
    std::string ages = "18-80";
    std::string threads;
    std::string format = "jsonl";
    std::string shard;
    engine::TDatabaseOutputWords database;
    // Given only when the caller set them, so that other outputs refuse them.
    std::optional<std::string> csvDelimiter;
    bool csvByteOrderMark = false;
};

// What a Generator holds: the database and what every call of it shares.
struct TGeneratorSettings {
    std::string databasePath;
    // Where the database was looked for when none was named; empty otherwise.
    std::string searched;
    std::uint64_t seed = 0;
    QDate asOf;
};

// A call read into the engine's terms; raises engine::TUsageError.
struct TCall {
    engine::TRecordPlan plan;
    engine::TOutputRequest output;
    engine::TStretch stretch;
    unsigned threads = 1;
};
TCall CallOf(const TCallWords& words, const TGeneratorSettings& settings);

// Raises engine::TRunError naming the database, as tavrinel-generate does.
[[noreturn]] void RethrowDatabaseError(const TGeneratorSettings& settings,
                                       const std::exception& error);

// The records of a call as values, made block by block in record order.
class TValueRun {
public:
    TValueRun(const TGeneratorSettings& settings, TCall call);
    ~TValueRun();

    const std::vector<engine::TColumn>& Columns() const { return call_.plan.columns; }
    // Records [first, last) into `sink` on the call's threads; the calling
    // thread is the one that hands blocks to the sink.
    void Write(std::uint64_t first, std::uint64_t last, engine::TBlockSink& sink,
               bool useThreads = true) const;

private:
    TGeneratorSettings settings_;
    TCall call_;
    TSQLConnection connection_;
    engine::TSharedDatabase database_;
    std::unique_ptr<engine::TFormat> format_;
    std::unique_ptr<engine::TRecordSource> source_;
};

// Writes a call's records to its output file, as tavrinel-generate -o does;
// `stopped` is asked between blocks and ends the run by raising when true.
void WriteCall(const TGeneratorSettings& settings, const TCall& call,
               const std::function<void()>& betweenBlocks);

} // namespace tavrinel::python
