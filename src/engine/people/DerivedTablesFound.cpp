/*
 * Asks the database's schema which of the four derived tables exist, holding the shared database's
 * lock during the query, and sets one flag for each name found; an absent table leaves its flag
 * false.
 */
#include "DerivedTablesFound.h"

#include "RowTable.h"
#include "store/DatabaseTables.h"
#include "store/SQLConnection.h"

namespace tavrinel::engine {

TDerivedTables FindDerivedTables(TSharedDatabase& database) {
    TDerivedTables found;
    const std::lock_guard lock(database.lock);
    TDataSet tables = database.connection.Execute(
        QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table' AND name IN "
                       "('%1', '%2', '%3', '%4')")
            .arg(table::NameSegments, table::AddressSegments, table::Romanised, table::Telephones));
    // IsEmpty guards the first row; each later row comes from Next until Next reports no more.
    for (bool more = !tables.IsEmpty(); more; more = tables.Next()) {
        const QString name = tables.FieldByName(QStringLiteral("name")).AsString();
        found.nameSegments |= name == QLatin1String(table::NameSegments);
        found.addressSegments |= name == QLatin1String(table::AddressSegments);
        found.romanised |= name == QLatin1String(table::Romanised);
        found.telephones |= name == QLatin1String(table::Telephones);
    }
    return found;
}

} // namespace tavrinel::engine
