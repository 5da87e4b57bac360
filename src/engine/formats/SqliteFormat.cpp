#include "Formats.h"

namespace tavrinel::engine {

namespace {

std::unique_ptr<TFormat> Make(const TTableShape& table, const TFormatSettings&) {
    return MakeValuesFormat(table.columns.size());
}

} // namespace

// Rows straight into the tables of a SQLite file, as typed values.
extern const TFormatEntry SqliteFormat = {.word = "sqlite",
                                          .extension = ".sqlite",
                                          .otherExtension = ".db",
                                          .target = TFormatTarget::Database,
                                          .options = {"table", "append", "replace"},
                                          .make = Make};

} // namespace tavrinel::engine
