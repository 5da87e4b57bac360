/*
 * Checks that an opened SQLite file has the RNames table before any names query runs against it.
 */
#include "NamesDatabase.h"

#include "engine/model/Errors.h"
#include "store/SQLConnection.h"

#include <cstdint>
#include <vector>

namespace tavrinel::engine {

void RequireNamesDatabase(TSQLConnection& connection, const std::string& path,
                          const std::string& hint) {
    const std::vector<std::int64_t> found = connection.Integers(
        QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = "
                       "'RNames'"));
    // An empty result and a zero count both mean the table is absent.
    if (found.empty() || found.front() == 0)
        throw TRunError(path + " is not a names database (it has no table RNames)" + hint);
}

} // namespace tavrinel::engine
