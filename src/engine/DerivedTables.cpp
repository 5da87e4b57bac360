#include "DerivedTables.h"

#include "RowTable.h"
#include "store/SQLConnection.h"

namespace tavrinel::engine {

TDerivedTables FindDerivedTables(TSharedDatabase& database) {
    TDerivedTables found;
    const std::lock_guard lock(database.lock);
    TDataSet tables = database.connection.Execute(
        QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table' AND name IN "
                       "('RNameRuns', 'RAddressRuns', 'RRomanised', 'RTelephone')"));
    for (bool more = !tables.IsEmpty(); more; more = tables.Next()) {
        const QString name = tables.FieldByName(QStringLiteral("name")).AsString();
        found.nameRuns |= name == QLatin1String("RNameRuns");
        found.addressRuns |= name == QLatin1String("RAddressRuns");
        found.romanised |= name == QLatin1String("RRomanised");
        found.telephones |= name == QLatin1String("RTelephone");
    }
    return found;
}

} // namespace tavrinel::engine
