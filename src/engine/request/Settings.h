#pragma once

// The options of a run that only a request reads: the output's words and
// the columns, and the refusal of options that would change nothing.

#include "DefaultColumns.h"
#include "engine/formats/Format.h"
#include "engine/formats/SqlDialect.h"
#include "engine/model/Words.h"
#include "engine/output/WriteRun.h"

#include <string>
#include <vector>

namespace tavrinel::engine {

struct TFormatWord {
    TOutputFormat format;
    TJsonLayout layout = TJsonLayout::Array;
};

inline const TWords<TContactLines> InformationKinds = {{"none", {false, false}},
                                                       {"address", {true, false}},
                                                       {"phone", {false, true}},
                                                       {"both", {true, true}}};
inline const TWords<TFormatWord> Formats = {
    {"text", {TOutputFormat::Text}}, {"csv", {TOutputFormat::Csv}},
    {"json", {TOutputFormat::Json}}, {"jsonl", {TOutputFormat::Json, TJsonLayout::Lines}},
    {"sql", {TOutputFormat::Sql}},   {"sqlite", {TOutputFormat::Sqlite}}};
inline const TWords<TSqlDialect> Dialects = {{"postgresql", TSqlDialect::PostgreSql},
                                             {"mysql", TSqlDialect::MySql},
                                             {"sqlite", TSqlDialect::Sqlite},
                                             {"sqlserver", TSqlDialect::SqlServer}};

inline constexpr const char* DelimiterAccepted =
    "one character other than a quote or a line break, such as ';', ',', '|' or \\t for a tab";
inline constexpr const char* BatchAccepted = "a whole number from 1 to 1000000";

// "field[:name],..." into columns; every name once. Text output takes none.
std::vector<TColumn> ColumnsOf(const std::string& list, TOutputFormat format,
                               TSpelling spelling = TSpelling::CommandLine);

// A field that is not written cannot be unique: the option would change nothing.
void RefuseUniqueFieldsNotWritten(const TUniqueFields& unique, const std::vector<TColumn>& columns,
                                  TSpelling spelling = TSpelling::CommandLine);

// The CSV field delimiter: one character, or \t for a tab.
char CsvDelimiterOf(const std::string& text, TSpelling spelling = TSpelling::CommandLine);

// Options given that would change nothing in this run are refused, so that
// no one believes they did.
struct TIdleOptions {
    TOutputFormat format = TOutputFormat::Text;
    // The columns the run writes, and whether the caller chose them.
    std::vector<TColumn> columns;
    bool columnsChosen = false;
    bool countryChosen = false;
    // The options the caller gave, named as it spells them.
    std::vector<std::string> given;
};
void RefuseIdleOptions(const TIdleOptions& options, TSpelling spelling = TSpelling::CommandLine);

// What SQL and SQLite output read, as the options spell it.
struct TDatabaseOutputWords {
    std::string dialect = "postgresql";
    std::string table = "people";
    bool createTable = false;
    std::string batch = "500";
    bool append = false;
    bool replace = false;
};
void SetDatabaseOutput(TOutputRequest& output, const TDatabaseOutputWords& words,
                       TSpelling spelling = TSpelling::CommandLine);

} // namespace tavrinel::engine
