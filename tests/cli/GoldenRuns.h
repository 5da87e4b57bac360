#pragma once

#include "GenerateRun.h"

#include <string>
#include <utility>
#include <vector>

namespace tavrinel::testing {

// The bytes a seed gives are promised to stay the same from release to
// release for the same options and database version. These runs pin them in
// tests/golden/: the golden test only compares, and the build target
// update-golden writes them anew, which a release may do only with a word in
// the changelog. Both read this one table.
inline constexpr const char* GoldenDatabaseVersion = "names database 4";

struct TGoldenRun {
    const char* file;
    std::vector<std::string> arguments;
};

inline const std::vector<TGoldenRun> GoldenRuns = {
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
    // The shop example, every table with its keys; its seed is in the file.
    {"schema-shop.sql",
     {"--schema", TAVRINEL_EXAMPLES_DIR "/shop.yaml", "--output", "sql", "--count-scale", "0.004"}},
};

// `arguments` on the names database at `database`, with the ages fixed to one day.
inline std::vector<std::string> OnGoldenDatabase(std::vector<std::string> arguments,
                                                 const std::string& database) {
    arguments.insert(arguments.end(), {"--database", database});
    return OnTheDay(std::move(arguments), "2026-12-15");
}

} // namespace tavrinel::testing
