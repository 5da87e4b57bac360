// One generation pass on the bundled names database, against the bare SQLite
// queries it is made of, with and without the database's indexes; and the
// cost of creating and showing the main window, the bulk of start-up.

#include "generation/ContactSection.h"
#include "generation/GenerationPass.h"
#include "generation/NameSection.h"
#include "generation/OutputLines.h"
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

using namespace tavrinel;

namespace {

TSelection AllCategoriesEitherRandomCountry() {
    TSelection selection;
    selection.categoryMode = TCategoryMode::All;
    selection.gender = TGender::Either;
    selection.includeInformation = true;
    selection.countryIndex = 0;
    return selection;
}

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
    explicit DatabaseCopy(bool withoutIndexes) : previous_(QDir::currentPath()) {
        const QString target = dir_.filePath("Tavrinel.sqlite");
        if (!QFile::copy(QStringLiteral(TAVRINEL_DATABASE_PATH), target))
            throw std::runtime_error("cannot copy the bundled database");
        if (withoutIndexes) {
            sqlite3* raw = nullptr;
            sqlite3_open_v2(target.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
            const DatabaseHandle db(raw);
            sqlite3_exec(db.get(), "DROP INDEX RNamesBySetAndGender; DROP INDEX RAddressByCountry;",
                         nullptr, nullptr, nullptr);
        }
        QDir::setCurrent(dir_.path());
    }
    ~DatabaseCopy() { QDir::setCurrent(previous_); }

private:
    QTemporaryDir dir_;
    QString previous_;
};

void RunPasses(benchmark::State& state, const TSelection& selection) {
    const DatabaseCopy copy(state.range(0) != 0);
    TSQLConnection connection;
    TStrings output;
    for (auto _ : state) {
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
    const QString queries[] = {NameQuery(selection), AddressQuery(selection)};
    for (auto _ : state) {
        for (const QString& sql : queries) {
            sqlite3_stmt* statement = nullptr;
            sqlite3_prepare16_v2(db.get(), sql.utf16(), static_cast<int>(sql.size() * 2),
                                 &statement, nullptr);
            const StatementHandle owned(statement);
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

void BM_CreateAndShowMainWindow(benchmark::State& state) {
    const DatabaseCopy copy(false);
    for (auto _ : state) {
        TForm1 form;
        form.show();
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
    QApplication application(argc, argv);
    ApplyStyle(ApplicationStyleName);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
