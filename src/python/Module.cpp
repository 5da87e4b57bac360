// tavrinel._tavrinel: the engine behind the tavrinel package. The package
// (tavrinel/__init__.py) reads the keyword arguments and hands each call's
// options here as the command line would spell them, so the engine reads and
// checks them in one place for both.

#include "PythonValues.h"
#include "SchemaTables.h"
#include "ValueRecords.h"
#include "engine/formats/SqlDialect.h"
#include "engine/model/Calendar.h"
#include "engine/model/Errors.h"
#include "engine/output/OutputFile.h"
#include "engine/schema/Schema.h"
#include "store/Errors.h"
#include "store/SQLConnection.h"

#include <algorithm>
#include <memory>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

namespace py = pybind11;

namespace tavrinel::python {

namespace {

// A keyboard interrupt (or another Python error) is pending: the run stops
// at the next block.
void StopWhenAsked() {
    if (PyErr_CheckSignals() != 0)
        throw TPythonRaised{};
}

template <typename T> void Read(const py::dict& options, const char* key, T& into) {
    if (options.contains(key) && !options[key].is_none())
        into = options[key].cast<T>();
}

// A call's keyword arguments as the request's words; the Generator's seed
// and as-of date are every call's.
engine::TRequestWords WordsOf(const py::dict& options, std::uint64_t seed,
                              const std::string& asOf) {
    engine::TRequestWords words;
    words.seed = std::to_string(seed);
    words.asOf = asOf;
    // Records as values; write() names its output.
    words.format = "jsonl";
    Read(options, "n", words.count);
    Read(options, "name_format", words.nameFormat);
    Read(options, "gender", words.gender);
    Read(options, "category", words.categories);
    Read(options, "info", words.info);
    Read(options, "country", words.country);
    Read(options, "unique", words.unique);
    Read(options, "with", words.withWords);
    Read(options, "identity", words.identity);
    Read(options, "synthetic_ids", words.syntheticIds);
    Read(options, "unique_fields", words.uniqueFields);
    if (options.contains("columns") && !options["columns"].is_none())
        words.columns = options["columns"].cast<std::string>();
    Read(options, "age", words.ages);
    Read(options, "threads", words.threads);
    Read(options, "output", words.format);
    Read(options, "shard", words.shard);
    Read(options, "dialect", words.database.dialect);
    Read(options, "table", words.database.table);
    Read(options, "create_table", words.database.createTable);
    Read(options, "batch", words.database.batch);
    Read(options, "append", words.database.append);
    Read(options, "replace", words.database.replace);
    Read(options, "csv_delimiter", words.csvDelimiter);
    Read(options, "csv_bom", words.csvByteOrderMark);
    // Every keyword comes with its default; these the caller gave.
    Read(options, "given", words.given);
    return words;
}

// Hands each block to `take` with the GIL held, then lets an interrupt stop the run.
template <typename TTake> class TPythonSink final : public engine::TBlockSink {
public:
    explicit TPythonSink(TTake take) : take_(std::move(take)) {}
    void Write(std::string_view) override {}
    void Write(const engine::TBlock& block) override {
        const py::gil_scoped_acquire gil;
        take_(block);
        StopWhenAsked();
    }

private:
    TTake take_;
};

// Runs `work` without the GIL; a Python error raised meanwhile is raised here.
template <typename TWork> void WithoutGil(TWork&& work) {
    try {
        const py::gil_scoped_release release;
        work();
    } catch (const TPythonRaised&) {
        throw py::error_already_set();
    }
}

// Runs `work` with the GIL held; a Python error it raises is raised here.
template <typename TWork> auto Raising(TWork&& work) {
    try {
        return work();
    } catch (const TPythonRaised&) {
        throw py::error_already_set();
    }
}

// Makes the engine's run without the GIL: reading the rows takes a moment.
std::unique_ptr<TValueRecords> MakeRun(const engine::TDatabaseChoice& database, TPeopleCall call) {
    std::unique_ptr<TValueRecords> run;
    WithoutGil([&] { run = std::make_unique<TValueRecords>(database, std::move(call)); });
    return run;
}

// Records [first, last) of `run` as a list of dicts.
py::list Dicts(const TValueRecords& run, TDictMaker& dicts, std::uint64_t first, std::uint64_t last,
               bool useThreads = true) {
    py::list records;
    auto take = [&](const engine::TBlock& block) {
        dicts.Append(block, records.ptr());
    };
    TPythonSink<decltype(take)> sink(take);
    WithoutGil([&] { run.Write(first, last, sink, useThreads); });
    return records;
}

// Records [first, last) of `run` as (names in order, {name: column}).
py::object ColumnsOf(const TValueRecords& run, std::uint64_t first, std::uint64_t last,
                     const py::function& newObjectArray) {
    TColumnMaker columns =
        Raising([&] { return TColumnMaker(run.Columns(), last - first, newObjectArray.ptr()); });
    auto take = [&](const engine::TBlock& block) {
        columns.Append(block);
    };
    TPythonSink<decltype(take)> sink(take);
    WithoutGil([&] { run.Write(first, last, sink); });
    py::list order;
    for (const engine::TColumn& column : run.Columns())
        order.append(py::str(column.name));
    return py::make_tuple(
        order, Raising([&] { return py::reinterpret_steal<py::object>(columns.Finish()); }));
}

// Records handed out a block at a time, to keep a long stream's memory flat.
class TRecordBlocks {
public:
    static constexpr std::uint64_t BlockRecords = 8192;

    TRecordBlocks(std::unique_ptr<TValueRecords> run, std::uint64_t first, std::uint64_t last)
        : run_(std::move(run)), dicts_(run_->Columns()), next_(first), last_(last) {}

    py::list Next() {
        if (next_ >= last_)
            throw py::stop_iteration();
        const std::uint64_t last = next_ + std::min(BlockRecords, last_ - next_);
        py::list records = Dicts(*run_, dicts_, next_, last);
        next_ = last;
        return records;
    }

private:
    std::unique_ptr<TValueRecords> run_;
    TDictMaker dicts_;
    std::uint64_t next_;
    std::uint64_t last_;
};

// A run kept for stretch after stretch of its records, by one thread at a
// time: tavrinel.dask's partitions on a worker as columns, a cursor's next
// few records as dicts. The rows it has read and rendered stay, so a later
// stretch costs only its own records.
class TRecordRun {
public:
    TRecordRun(std::unique_ptr<TValueRecords> run, std::uint64_t count)
        : run_(std::move(run)), dicts_(run_->Columns()), count_(count) {}

    std::uint64_t Count() const { return count_; }

    py::object Columns(std::uint64_t first, std::uint64_t last,
                       const py::function& newObjectArray) const {
        if (first > last || last > count_)
            throw engine::TUsageError("records " + std::to_string(first) + " to " +
                                      std::to_string(last) + " are not a stretch of the run's " +
                                      std::to_string(count_) + " records");
        return ColumnsOf(*run_, first, last, newObjectArray);
    }

    // Records [first, min(last, Count())) on this thread: a few at a time.
    py::list Records(std::uint64_t first, std::uint64_t last) {
        last = std::min(last, count_);
        return Dicts(*run_, dicts_, std::min(first, last), last, false);
    }

private:
    std::unique_ptr<TValueRecords> run_;
    TDictMaker dicts_;
    std::uint64_t count_;
};

class TGenerator {
public:
    TGenerator(const std::string& database, bool named, const std::string& searched,
               std::optional<std::uint64_t> seed, const std::string& asOf)
        : database_{database, named, searched}, seed_(seed ? *seed : engine::FreshSeed()),
          asOf_(engine::AsOfDateOf(asOf, engine::TSpelling::Keyword)),
          asOfText_(engine::IsoDate(asOf_)) {
        // A database that cannot serve says so when the Generator is made.
        WithoutGil(
            [&] { const engine::TNamesDatabase check(database_, engine::TSpelling::Keyword); });
    }

    std::uint64_t Seed() const { return seed_; }
    std::string AsOf() const { return asOfText_; }
    const std::string& Database() const { return database_.path; }

    py::list Records(const py::dict& options) {
        const TPeopleCall call = CallOf(options);
        const std::unique_ptr<TValueRecords> run = MakeRun(database_, call);
        TDictMaker dicts(run->Columns());
        return Dicts(*run, dicts, call.stretch.first, call.stretch.last);
    }

    TRecordBlocks Blocks(const py::dict& options) {
        const TPeopleCall call = CallOf(options);
        const engine::TStretch stretch = call.stretch;
        return TRecordBlocks(MakeRun(database_, call), stretch.first, stretch.last);
    }

    py::object Record(std::uint64_t index, const py::dict& options) {
        const TPeopleCall call = CallOf(options);
        if (index >= call.plan.count)
            throw engine::TUsageError("index " + std::to_string(index) +
                                      " is not below n, the number of records of the run (" +
                                      std::to_string(call.plan.count) + ")");
        const std::unique_ptr<TValueRecords> run = MakeRun(database_, call);
        TDictMaker dicts(run->Columns());
        const py::list records = Dicts(*run, dicts, index, index + 1, false);
        return records[0];
    }

    py::object Columns(const py::dict& options, const py::function& newObjectArray) {
        const TPeopleCall call = CallOf(options);
        const std::unique_ptr<TValueRecords> run = MakeRun(database_, call);
        return ColumnsOf(*run, call.stretch.first, call.stretch.last, newObjectArray);
    }

    TRecordRun Run(const py::dict& options) {
        const TPeopleCall call = CallOf(options);
        const std::uint64_t count = call.plan.count;
        return TRecordRun(MakeRun(database_, call), count);
    }

    void Write(const std::string& path, const py::dict& options) {
        if (path.empty())
            throw engine::TUsageError("path \"\" is not a file name");
        engine::TRequestWords words = WordsOf(options, seed_, asOfText_);
        // Else what the file's name says, as for -o.
        words.format = "text";
        Read(options, "output", words.format);
        words.path = path;
        const engine::TRequest request = engine::RequestOf(words, engine::TSpelling::Keyword);
        WithoutGil([&] {
            WriteRequest(database_, request, [] {
                const py::gil_scoped_acquire gil;
                StopWhenAsked();
            });
        });
    }

private:
    TPeopleCall CallOf(const py::dict& options) const {
        return PeopleCallOf(
            engine::RequestOf(WordsOf(options, seed_, asOfText_), engine::TSpelling::Keyword));
    }

    engine::TDatabaseChoice database_;
    std::uint64_t seed_;
    QDate asOf_;
    std::string asOfText_;
};

} // namespace

} // namespace tavrinel::python

PYBIND11_MODULE(_tavrinel, module) {
    using namespace tavrinel;
    using namespace tavrinel::python;
    module.doc() = "The compiled engine of the tavrinel package; use tavrinel.Generator.";
    ImportDateTime();
    // Python turns SIGINT into KeyboardInterrupt, which stops a run and
    // removes its temporary file as the call unwinds.
    engine::HandleStopSignals(false);

    module.attr("__version__") = TAVRINEL_VERSION;
    static py::exception<engine::TRunError> databaseError(module, "DatabaseError", PyExc_OSError);
    py::register_exception_translator([](std::exception_ptr failure) {
        try {
            if (failure)
                std::rethrow_exception(failure);
        } catch (const engine::TFileUnreadable& error) {
            // OSError(errno, message) is the subclass of the errno
            // (FileNotFoundError, PermissionError, IsADirectoryError ...).
            PyErr_SetObject(PyExc_OSError, py::make_tuple(error.SystemError(), error.what()).ptr());
        } catch (const TavrinelError& error) {
            // A request it cannot follow (exit status 2 on the command line),
            // or one for more distinct values than exist, is a bad argument;
            // creating or writing an output file, or writing a value as SQL,
            // an OSError; the rest is the names database failing to serve
            // the run.
            const bool output = dynamic_cast<const engine::TOutputError*>(&error) ||
                                dynamic_cast<const engine::TSqlError*>(&error) ||
                                dynamic_cast<const engine::TReaderGone*>(&error);
            const bool request =
                error.Status() == 2 || dynamic_cast<const engine::TTooFewValues*>(&error);
            PyObject* type = request  ? PyExc_ValueError
                             : output ? PyExc_OSError
                                      : databaseError.ptr();
            PyErr_SetString(type, error.what());
        }
    });
    const auto ready = py::call_guard<TThreadStorageReady>();

    py::class_<TRecordBlocks>(module, "RecordBlocks")
        .def("__iter__", [](TRecordBlocks& blocks) -> TRecordBlocks& { return blocks; })
        .def("__next__", &TRecordBlocks::Next, ready);

    py::class_<TRecordRun>(module, "RecordRun")
        .def_property_readonly("count", &TRecordRun::Count)
        .def("records", &TRecordRun::Records, py::arg("first"), py::arg("last"), ready)
        .def("columns", &TRecordRun::Columns, py::arg("first"), py::arg("last"),
             py::arg("new_object_array"), ready);

    py::class_<TGenerator>(module, "Engine")
        .def(py::init<const std::string&, bool, const std::string&, std::optional<std::uint64_t>,
                      const std::string&>(),
             py::arg("database"), py::arg("named"), py::arg("searched"), py::arg("seed"),
             py::arg("as_of"), ready)
        .def_property_readonly("seed", &TGenerator::Seed)
        .def_property_readonly("as_of", &TGenerator::AsOf)
        .def_property_readonly("database", &TGenerator::Database)
        .def("records", &TGenerator::Records, py::arg("options"), ready)
        .def("blocks", &TGenerator::Blocks, py::arg("options"), ready)
        .def("run", &TGenerator::Run, py::arg("options"), ready)
        .def("record", &TGenerator::Record, py::arg("index"), py::arg("options"), ready)
        .def("columns", &TGenerator::Columns, py::arg("options"), py::arg("new_object_array"),
             ready)
        .def("write", &TGenerator::Write, py::arg("path"), py::arg("options"), ready);
    BindSchema(module);
}
