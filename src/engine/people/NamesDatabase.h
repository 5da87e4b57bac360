#pragma once

#include <string>

namespace tavrinel {
class TSQLConnection;
}

namespace tavrinel::engine {

// A file of some other kind opens as SQLite all the same, and fails only at
// its first query, with words about a table: raises TRunError naming `path`,
// followed by `hint`, unless the database has the names table.
void RequireNamesDatabase(TSQLConnection& connection, const std::string& path,
                          const std::string& hint = {});

} // namespace tavrinel::engine
