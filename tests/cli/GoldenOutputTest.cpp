#include "GenerateRun.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace tavrinel::testing;

namespace {

// The bytes a seed gives are promised to stay the same from release to
// release for the same options and database version. These runs pin them;
// TAVRINEL_UPDATE_GOLDEN=1 writes them anew, which a release may do only
// with a word in the changelog.
const char* const GoldenDatabaseVersion = "names database 3";

struct TGoldenRun {
    const char* file;
    std::vector<std::string> arguments;
};

const TGoldenRun GoldenRuns[] = {
    {"text-identity.txt", {"--info", "both", "--identity", "--seed", "1", "--count", "4"}},
    {"csv-identity.csv",
     {"--output", "csv", "--info", "both", "--identity", "--seed", "2", "--count", "6"}},
    {"json-unique.json",
     {"--output", "json", "--unique", "--name-format", "initial", "--with", "email,username",
      "--seed", "3", "--count", "6"}},
    {"jsonl-synthetic-norway.jsonl",
     {"--output", "jsonl", "--identity", "--synthetic-ids", "--country", "Norway", "--seed", "4",
      "--count", "6"}},
    {"jsonl-unique-identity.jsonl",
     {"--output", "jsonl", "--unique", "--identity", "--category", "Icelandic", "--seed", "7",
      "--count", "6"}},
    {"csv-columns.csv",
     {"--output", "csv", "--columns",
      "given_name:first_name,surname:last_name,email,birthdate:born,bank_account", "--seed", "6",
      "--count", "6"}},
    {"sql-postgresql.sql",
     {"--output", "sql", "--dialect", "postgresql", "--create-table", "--identity", "--seed", "5",
      "--count", "5", "--batch", "3"}},
    {"sql-mysql.sql",
     {"--output", "sql", "--dialect", "mysql", "--create-table", "--identity", "--seed", "5",
      "--count", "5", "--batch", "3"}},
    {"sql-sqlite.sql",
     {"--output", "sql", "--dialect", "sqlite", "--create-table", "--identity", "--seed", "5",
      "--count", "5", "--batch", "3"}},
    {"sql-sqlserver.sql",
     {"--output", "sql", "--dialect", "sqlserver", "--create-table", "--identity", "--seed", "5",
      "--count", "5", "--batch", "3", "--table", "test people"}},
};

std::vector<std::string> WithDatabase(std::vector<std::string> arguments) {
    arguments.insert(arguments.end(),
                     {"--database", TAVRINEL_DATABASE_PATH, "--as-of", "2026-12-15"});
    return arguments;
}

TEST(GoldenOutputTest, TheBundledDatabaseIsTheVersionTheOutputsWerePinnedOn) {
    const GenerateRun version = Generate(WithDatabase({"--version"}));
    EXPECT_NE(version.out.find(GoldenDatabaseVersion), std::string::npos)
        << version.out
        << "A new database version may change every output: write the golden "
           "files anew and say so in the changelog.";
}

TEST(GoldenOutputTest, EveryFormatWritesTheBytesOfEarlierReleases) {
    const QDir golden(QStringLiteral(TAVRINEL_GOLDEN_DIR));
    const bool update = qEnvironmentVariableIsSet("TAVRINEL_UPDATE_GOLDEN");
    for (const TGoldenRun& run : GoldenRuns) {
        const GenerateRun output = Generate(WithDatabase(run.arguments));
        ASSERT_EQ(output.status, 0) << run.file << ": " << output.err;
        QFile file(golden.filePath(QString::fromLatin1(run.file)));
        if (update) {
            ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << run.file;
            file.write(output.out.data(), static_cast<qint64>(output.out.size()));
            continue;
        }
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << run.file << " is missing";
        EXPECT_EQ(output.out, file.readAll().toStdString()) << run.file;
    }
}

} // namespace
