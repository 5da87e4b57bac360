#pragma once

// The options only a request reads: the output's words, the columns, and
// the refusal of options that would change nothing.

#include "engine/formats/Formats.h"
#include "engine/model/Words.h"
#include "engine/output/Write.h"
#include "generation/Selection.h"

#include <optional>
#include <string>
#include <vector>

namespace tavrinel::engine {

// Which contact lines follow the name, if any.
inline const TWords<std::optional<TInformationKind>> InformationKinds = {
    {"none", std::nullopt},
    {"address", TInformationKind::Address},
    {"phone", TInformationKind::Telephone},
    {"both", TInformationKind::AddressAndTelephone}};
inline const TWords<TSqlDialect> Dialects = {{"postgresql", TSqlDialect::PostgreSql},
                                             {"mysql", TSqlDialect::MySql},
                                             {"sqlite", TSqlDialect::Sqlite},
                                             {"sqlserver", TSqlDialect::SqlServer}};

inline constexpr const char* DelimiterAccepted =
    "one character other than a quote or a line break, such as ';', ',', '|' or \\t for a tab";
inline constexpr const char* BatchAccepted = "a whole number from 1 to 1000000";

// The --output words, as help and messages list them.
std::string FormatsAccepted(const char* separator);
// The format an --output word names.
const TFormatEntry& FormatOf(const std::string& word, TSpelling spelling = TSpelling::CommandLine);

// "field[:name],..." into columns; every name once. Text output takes none.
std::vector<TColumn> ColumnsOf(const std::string& list, const TFormatEntry& format,
                               TSpelling spelling = TSpelling::CommandLine);

// The name, the contact fields asked for, then the identity fields in their
// usual order. Text output keeps the window's blocks of lines instead of
// single fields.
std::vector<TColumn> DefaultColumns(const TFormatEntry& format,
                                    std::optional<TInformationKind> information,
                                    const std::vector<TField>& identityFields);

// A field that is not written cannot be unique: the option would change nothing.
void RefuseUniqueFieldsNotWritten(const TUniqueFields& unique, const std::vector<TColumn>& columns,
                                  TSpelling spelling = TSpelling::CommandLine);

// The CSV field delimiter: one character, or \t for a tab.
char CsvDelimiterOf(const std::string& text, TSpelling spelling = TSpelling::CommandLine);

// Options given that would change nothing in this run are refused, so that
// no one believes they did.
struct TIdleOptions {
    const TFormatEntry* format = nullptr;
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
