/*
 * Makes three altered copies of the bundled database: one drops the derived tables, one deletes
 * part of their rows, and one removes the last run row. For each copy it runs three generator
 * invocations against the copy and against the bundled file, with the same seed and day. It then
 * requires that standard output and a zero status are the same.
 */
#include "GenerateRun.h"
#include "support/Fixtures.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace tavrinel::testing;

namespace {

const QString BundledDatabase = QStringLiteral(TAVRINEL_DATABASE_PATH);

// The builder's derived tables only make runs faster: a database without
// them, or whose names and numbers they miss in part, gives the same bytes.
TEST(GenerateDerivedTablesTest, RecordsDoNotDependOnTheDerivedTables) {
    TemporaryWorkingDirectory directory;
    const struct {
        const char* file;
        const char* change;
    } databases[] = {
        {"without.sqlite", "DROP TABLE RNameRuns; DROP TABLE RAddressRuns; "
                           "DROP TABLE RRomanised; DROP TABLE RTelephone;"},
        {"partial.sqlite", "DELETE FROM RRomanised WHERE length(Name) % 2 = 0; "
                           "DELETE FROM RTelephone WHERE length(Telephone) % 2 = 0;"},
        // Stretches that no longer reach the table's end are not used.
        {"stale.sqlite", "DELETE FROM RNameRuns WHERE FirstRowId = "
                         "(SELECT max(FirstRowId) FROM RNameRuns);"},
    };
    const std::vector<std::vector<std::string>> runs = {
        {"--count", "300", "--info", "both", "--identity", "--output", "jsonl"},
        {"--count", "300", "--category", "Polish,Japanese", "--gender", "female", "--country",
         "France", "--with", "email,phone-e164", "--output", "csv"},
        {"--count", "200", "--unique", "--with", "username", "--output", "json"},
    };
    for (const auto& database : databases) {
        const QString path = directory.filePath(QString::fromLatin1(database.file));
        // QFile::copy does not overwrite an existing file, so each copy needs its own file name.
        // If a copy fails, the whole test stops.
        ASSERT_TRUE(QFile::copy(BundledDatabase, path));
        ExecuteScript(path, database.change);
        // The argument list is taken by value, so the seed, day and database arguments are added
        // to a fresh copy on every pass.
        for (std::vector<std::string> arguments : runs) {
            arguments.insert(arguments.end(), {"--seed", "7"});
            // From here on the two invocations differ only in the last --database pair.
            arguments = OnTheDay(std::move(arguments), "2026-06-01");
            std::vector<std::string> bundled = arguments;
            bundled.insert(bundled.end(), {"--database", BundledDatabase.toStdString()});
            arguments.insert(arguments.end(), {"--database", path.toStdString()});
            const GenerateRun expected = Generate(bundled);
            const GenerateRun changed = Generate(arguments);
            // The bundled run must succeed for the comparison to mean anything. The changed run's
            // status is only an expectation, so its output is still compared when it fails.
            ASSERT_EQ(expected.status, 0) << expected.err;
            EXPECT_EQ(changed.status, 0) << database.file << ": " << changed.err;
            EXPECT_EQ(changed.out, expected.out) << database.file << " " << arguments[1];
        }
    }
}

} // namespace
