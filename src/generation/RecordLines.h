#pragma once

#include "Selection.h"
#include "store/DatabaseTables.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace tavrinel {

class TDataSet;
class TRecord;
class TStrings;

// Reads one column of the current row as text; raises when the row lacks it.
// The window reads its query result through it, tavrinel-generate its loaded
// rows, so both lay a record out with the same code below.
using TFieldReader = std::function<QString(const char* column)>;

TFieldReader FieldsOf(const TDataSet& row);
TFieldReader FieldsOf(const TRecord& row);

// Each line reads its columns in the order it shows them, so a missing column
// is reported where a reader of the line would first miss it.
QString NameLine(TNameFormat format, const TFieldReader& field);

// The blocks of lines a record shows, as the output box holds them: a value
// holding CR LF pairs stands for several lines. tavrinel-generate writes the
// same lines.
// "Name:" and the name line.
QStringList NameLines(TNameFormat format, const TFieldReader& field);
// An empty line, "Address:", the street, the town lines (United Kingdom rows
// put the postcode on a line of its own, rows without a state put it first)
// and, with `countryLine`, the row's country.
QStringList AddressLines(const TFieldReader& field, bool countryLine);
// An empty line, "Phone:" and the number.
QStringList TelephoneLines(const TFieldReader& field);

void AppendNameLines(TNameFormat format, const TFieldReader& field, TStrings& output);
void AppendAddressLines(const TFieldReader& field, bool countryLine, TStrings& output);
void AppendTelephoneLines(const TFieldReader& field, TStrings& output);

bool WantsAddress(TInformationKind kind);
bool WantsTelephone(TInformationKind kind);

} // namespace tavrinel
