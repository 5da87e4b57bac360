// One generation pass on the bundled names database, against the bare SQLite
// queries it is made of, with and without the database's indexes; the cost
// of creating and showing the main window, the bulk of start-up; and one
// national identity number or bank account, the countries in turn.

#include "generation/ContactSection.h"
#include "generation/GenerationPass.h"
#include "generation/NameSection.h"
#include "generation/OutputLines.h"
#include "generation/Random.h"
#include "identity/bank/BankAccounts.h"
#include "identity/national_id/NationalIds.h"
#include "store/SQLConnection.h"
#include "store/SqliteHandles.h"
#include "ui/Main.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace tavrinel;

namespace {

// Every category, either gender, information included; `country` is left at its default and
// countryIndex at 0.
TSelection AllCategoriesEitherRandomCountry() {
    TSelection selection;
    selection.categoryMode = TCategoryMode::All;
    selection.gender = TGender::Either;
    selection.includeInformation = true;
    selection.countryIndex = 0;
    return selection;
}

// Four named categories, female, TNameFormat::FirstInitialLast, with countryIndex 12 and country
// "Germany" set together.
TSelection SpecificCategoriesChosenCountry() {
    TSelection selection;
    selection.categoryMode = TCategoryMode::Specific;
    selection.categories = {"Danish", "English", "Polish", "Japanese"};
    selection.gender = TGender::Female;
    selection.nameFormat = TNameFormat::FirstInitialLast;
    selection.includeInformation = true;
    selection.countryIndex = 12;
    selection.country = "Germany";
    return selection;
}

// A copy of the bundled database in a temporary working directory; with
// `withoutIndexes`, its indexes are dropped to show what they bring.
class DatabaseCopy {
public:
    // previous_ is declared after dir_, so the temporary directory exists before the old path is
    // recorded. QFile::copy fails on an existing target, and a new QTemporaryDir starts empty.
    explicit DatabaseCopy(bool withoutIndexes) : previous_(QDir::currentPath()) {
        const QString target = dir_.filePath("Tavrinel.sqlite");
        if (!QFile::copy(QStringLiteral(TAVRINEL_DATABASE_PATH), target))
            throw std::runtime_error("cannot copy the bundled database");
        if (withoutIndexes) {
            sqlite3* raw = nullptr;
            // The DatabaseHandle closes this connection when the block ends, so the copy is no
            // longer held open once the benchmarks open it.
            sqlite3_open_v2(target.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
            const DatabaseHandle db(raw);
            sqlite3_exec(db.get(), "DROP INDEX RNamesBySetAndGender; DROP INDEX RAddressByCountry;",
                         nullptr, nullptr, nullptr);
        }
        // After the switch, the relative name "Tavrinel.sqlite" that RunBareQueries opens resolves
        // to this copy.
        QDir::setCurrent(dir_.path());
    }
    // The destructor body runs before dir_ is destroyed, so the process leaves the folder before
    // QTemporaryDir deletes it.
    ~DatabaseCopy() { QDir::setCurrent(previous_); }

private:
    QTemporaryDir dir_;
    QString previous_;
};

void RunPasses(benchmark::State& state, const TSelection& selection) {
    // Argument 1 picks the copy without indexes. The copy and the connection are made before the
    // timed loop, so only the passes are measured.
    const DatabaseCopy copy(state.range(0) != 0);
    TSQLConnection connection;
    TStrings output;
    for (auto _ : state) {
        // The same output object is handed to every pass; its line count goes through
        // DoNotOptimize so the result stays observed.
        RunGenerationPass(selection, connection, output);
        benchmark::DoNotOptimize(output.Lines().size());
    }
}

// The same queries straight on SQLite: prepare, one step, read, finalize.
void RunBareQueries(benchmark::State& state, const TSelection& selection) {
    const DatabaseCopy copy(state.range(0) != 0);
    sqlite3* raw = nullptr;
    sqlite3_open_v2("Tavrinel.sqlite", &raw, SQLITE_OPEN_READWRITE, nullptr);
    const DatabaseHandle db(raw);
    // Query text is built once, outside the timing, so only prepare, step, column read and
    // finalize are measured.
    const QString queries[] = {NameQuery(selection), AddressQuery(selection)};
    for (auto _ : state) {
        for (const QString& sql : queries) {
            sqlite3_stmt* statement = nullptr;
            // The byte length is twice the UTF-16 code-unit count, since sqlite3_prepare16_v2
            // takes bytes.
            sqlite3_prepare16_v2(db.get(), sql.utf16(), static_cast<int>(sql.size() * 2),
                                 &statement, nullptr);
            // Owned per inner iteration, so each statement is finalized before the next query is
            // prepared.
            const StatementHandle owned(statement);
            // Only the first result row is reached, and only its third column is read.
            sqlite3_step(statement);
            benchmark::DoNotOptimize(sqlite3_column_text16(statement, 2));
        }
    }
}

void BM_Pass_AllCategoriesEitherRandomCountry(benchmark::State& state) {
    RunPasses(state, AllCategoriesEitherRandomCountry());
}
void BM_BareQueries_AllCategoriesEitherRandomCountry(benchmark::State& state) {
    RunBareQueries(state, AllCategoriesEitherRandomCountry());
}
void BM_Pass_SpecificCategoriesChosenCountry(benchmark::State& state) {
    RunPasses(state, SpecificCategoriesChosenCountry());
}
void BM_BareQueries_SpecificCategoriesChosenCountry(benchmark::State& state) {
    RunBareQueries(state, SpecificCategoriesChosenCountry());
}

// Argument: 0 the database as shipped, 1 the same without its indexes.
BENCHMARK(BM_Pass_AllCategoriesEitherRandomCountry)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareQueries_AllCategoriesEitherRandomCountry)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Pass_SpecificCategoriesChosenCountry)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareQueries_SpecificCategoriesChosenCountry)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

// One person and one bank of each country whose numbers are drawn.
struct TCountrySample {
    std::string_view iso;
    // Empty for every sample except BR, CA, FR and IT.
    std::string_view placeCode;
    std::string bankCode;
};

const std::vector<TCountrySample>& CountrySamples() {
    // Built on first call with 30 entries. Their positions are the indices CountryOrder draws and
    // both draw benchmarks use to line up people and bank codes.
    static const std::vector<TCountrySample> samples = {
        {"AT", "", "20111"},     {"AU", "", "062-000"},    {"BE", "", "001"},
        {"BR", "8", "00000000"}, {"CA", "4", "003"},       {"CH", "", "00230"},
        {"CY", "", "002"},       {"CZ", "", "0800"},       {"DE", "", "10070000"},
        {"DK", "", "0040"},      {"EE", "", "22"},         {"ES", "", "0049"},
        {"FI", "", "100"},       {"FR", "75056", "30004"}, {"GB", "", "NWBK601613"},
        {"GL", "", "6471"},      {"HU", "", "117"},        {"IS", "", "0101"},
        {"IT", "H501", "03069"}, {"NL", "", "INGB"},       {"NO", "", "1503"},
        {"NZ", "", "01-0102"},   {"PL", "", "10201026"},   {"PT", "", "0035"},
        {"SE", "", "800"},       {"SI", "", "02010"},      {"TN", "", "08"},
        {"US", "", "021000021"}, {"UY", "", "001"},        {"ZA", "", "632005"},
    };
    return samples;
}

// The countries in a random order, as a run over all of them meets them.
std::vector<std::size_t> CountryOrder() {
    // The 4096 draws are made before timing, so the loops cycle through a ready list instead of
    // drawing a country per iteration.
    Random random(3);
    std::vector<std::size_t> order(4096);
    for (std::size_t& country : order)
        country = random.Below(CountrySamples().size());
    return order;
}

void BM_DrawNationalId(benchmark::State& state) {
    std::vector<TPerson> people;
    for (const TCountrySample& sample : CountrySamples()) {
        // Taken before the push, n equals the sample's index, so people[i] belongs to
        // CountrySamples()[i].
        const int n = static_cast<int>(people.size());
        // n 0 gives 1950-01-17, n 13 gives 1976-02-17 and n 29 gives 2008-06-17. Sexes alternate,
        // starting with female.
        const QDate birth(1950 + 2 * n, 1 + n % 12, 17);
        const TGender sex = n % 2 == 0 ? TGender::Female : TGender::Male;
        people.push_back({sample.iso, birth, sex, "giovanna", "bianchi", sample.placeCode});
    }
    const std::vector<std::size_t> order = CountryOrder();
    Random random(1);
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(DrawNationalId(people[order[next]], random, false));
        // After 4096 iterations the same sequence starts again.
        next = (next + 1) % order.size();
    }
    // One draw per iteration, so the report shows draws per second.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DrawNationalId);

void BM_DrawBankAccount(benchmark::State& state) {
    std::vector<std::vector<std::string>> codes;
    for (const TCountrySample& sample : CountrySamples())
        codes.push_back({sample.bankCode});
    const std::vector<std::size_t> order = CountryOrder();
    Random random(1);
    std::size_t next = 0;
    for (auto _ : state) {
        const std::size_t country = order[next];
        benchmark::DoNotOptimize(
            DrawBankAccount(CountrySamples()[country].iso, codes[country], random));
        next = (next + 1) % order.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DrawBankAccount);

void BM_CreateAndShowMainWindow(benchmark::State& state) {
    // The working directory is set on an indexed copy of the shipped database for the whole
    // benchmark.
    const DatabaseCopy copy(false);
    for (auto _ : state) {
        // A new window each iteration, destroyed when the iteration ends, so its teardown is timed
        // as well.
        TForm1 form;
        form.show();
        // Runs the events show() queued inside the timed iteration, so that work is counted.
        QApplication::processEvents();
        benchmark::DoNotOptimize(form.isVisible());
    }
}
BENCHMARK(BM_CreateAndShowMainWindow)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // The window is measured without a display; the style is applied as at start-up.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Must exist before the style is applied and before any benchmark builds a widget.
    QApplication application(argc, argv);
    ApplyStyle(ApplicationStyleName);
    // QApplication has already removed its own options from argc and argv, so the benchmark
    // library parses only the rest.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
