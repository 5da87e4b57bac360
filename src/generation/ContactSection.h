#pragma once

#include "Selection.h"

#include <QString>

namespace tavrinel {

class TSQLConnection;
class TStrings;

QString AddressQuery(const TSelection& selection);

// Appends the address and telephone blocks under the name, when additional
// information is wanted and the output already holds something.
void AppendContactSection(const TSelection& selection, TSQLConnection& connection,
                          TStrings& output);

} // namespace tavrinel
