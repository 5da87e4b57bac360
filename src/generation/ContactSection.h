#pragma once

#include "Selection.h"

#include <QString>

namespace tavrinel {

class TSQLConnection;
class TStrings;

// Every address of the chosen country, or every address for a random one.
// The clause that picks the chosen country's rows; empty for a random country.
QString AddressRowsWhere(const TSelection& selection);
// The same for a country named as the database spells it; empty for any.
QString AddressRowsWhere(const QString& country);
QString AddressRowsQuery(const TSelection& selection);
// One of those addresses drawn by the database.
QString AddressQuery(const TSelection& selection);

// Appends the address and telephone blocks under the name, when additional
// information is wanted and the output already holds something.
void AppendContactSection(const TSelection& selection, TSQLConnection& connection,
                          TStrings& output);

} // namespace tavrinel
