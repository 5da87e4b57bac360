#pragma once

#include <memory>
#include <sqlite3.h>

namespace tavrinel {

struct DatabaseCloser {
    // A connection whose statements are still alive closes once the last is gone.
    void operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }
};

struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const noexcept { sqlite3_finalize(statement); }
};

using DatabaseHandle = std::unique_ptr<sqlite3, DatabaseCloser>;
using StatementHandle = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

} // namespace tavrinel
