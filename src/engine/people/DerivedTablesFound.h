#pragma once

// Which of the tables the database builder derives for tavrinel-generate a
// database holds.

namespace tavrinel::engine {

struct TSharedDatabase;

// Which of the tables the database builder derives from the rows (see
// databuild/DerivedTables.h) the database holds. Each spares a cost at start:
// reading every rowid, loading ICU, loading libphonenumber. A database
// without them gives the same records, only more slowly.
struct TDerivedTables {
    bool nameSegments = false;
    bool addressSegments = false;
    bool romanised = false;
    bool telephones = false;
};

TDerivedTables FindDerivedTables(TSharedDatabase& database);

} // namespace tavrinel::engine
