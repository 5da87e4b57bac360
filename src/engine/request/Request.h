#pragma once

// A request: one run's option words, as the command line or the Python
// module gives them, read into what the engine runs. Both front ends fill
// TRequestWords from their own surface and call RequestOf, so they accept
// the same words, apply the same defaults and refuse the same things with
// the same messages, each naming the option as its caller spells it.

#include "OutputOptions.h"
#include "engine/model/Plan.h"
#include "engine/model/Words.h"
#include "engine/output/Write.h"
#include "store/Errors.h"

#include <QDate>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavrinel {
class TSQLConnection;
}

namespace tavrinel::engine {

// One run's options as written, before they are read.
struct TRequestWords {
    std::string count = "1";
    // Empty: none given (a schema file's own, else a fresh one).
    std::string seed;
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
    // Empty: today (or a schema file's own).
    std::string asOf;
    // Empty: one per core.
    std::string threads;
    std::string shard;
    std::string format = "text";
    // Empty: standard output.
    std::string path;
    TDatabaseOutputWords database;
    std::string csvDelimiter = ",";
    bool csvByteOrderMark = false;
    // A schema file whose tables to write instead of people, and how much
    // to scale its counts.
    std::string schema;
    std::string countScale;
    // The options the caller gave, spelt as it spells them ("--dialect",
    // "dialect"), for the refusal of options that change nothing.
    std::vector<std::string> given;
};

struct TRequest {
    // A people run's plan; its seed is set when the run starts (RunSeed).
    TRecordPlan plan;
    std::optional<std::uint64_t> seed;
    bool asOfGiven = false;
    // Set for a schema run: the file, and the scale of its counts.
    std::string schema;
    double countScale = 1;
    // Its threads are 0 for one per core.
    TOutputRequest output;
};

// The words read, each value checked as it is read; what needs the whole
// request (options that would change nothing) is refused by RequestOf, or by
// a caller with options of its own through the two steps after it.
TRequest ReadRequest(const TRequestWords& words, TSpelling spelling);
// A people run's options that would change nothing in it.
void RefuseIdleRequest(const TRequest& request, const TRequestWords& words, TSpelling spelling);
// All three.
TRequest RequestOf(const TRequestWords& words, TSpelling spelling);

// A seed no run has had: from the system's random device and the clock.
std::uint64_t FreshSeed();

// What the request makes, with its seed and as-of date decided: the option's,
// else the schema file's, else a fresh seed and today. Reads and checks a
// schema file.
TRunContent ContentOf(const TRequest& request);

// Where a run finds its names database: the one the caller named, or the
// first of the usual places that holds one (else the first of them, and
// where it looked, for the message).
struct TDatabaseChoice {
    std::string path;
    bool named = false;
    std::string searched;
};

// The names database of a run, opened read-only and checked to be one. Its
// failures are raised once, here, as a TRunError naming the file and, when
// none was named, how to name one in the caller's spelling.
class TNamesDatabase {
public:
    TNamesDatabase(TDatabaseChoice choice, TSpelling spelling);
    ~TNamesDatabase();
    TNamesDatabase(const TNamesDatabase&) = delete;
    TNamesDatabase& operator=(const TNamesDatabase&) = delete;

    const std::string& Path() const { return choice_.path; }
    TSQLConnection& Connection() { return *connection_; }

    // Runs `work`, raising a failure of the database as this database's;
    // SQLite short of memory as any allocation that fails, std::bad_alloc.
    template <typename TWork> decltype(auto) Guarded(TWork&& work) const {
        try {
            return work();
        } catch (const EDatabaseError& error) {
            Fail(error);
        }
    }

private:
    [[noreturn]] void Fail(const EDatabaseError& error) const;

    TDatabaseChoice choice_;
    TSpelling spelling_;
    std::unique_ptr<TSQLConnection> connection_;
};

} // namespace tavrinel::engine
