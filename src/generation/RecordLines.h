#pragma once

#include "Selection.h"

#include <QString>
#include <functional>

namespace tavrinel {

class TDataSet;
class TRecord;
class TStrings;

// The columns a record's lines are made of, as the tables name them.
namespace column {
inline constexpr const char* Category = "NAME_SET";
inline constexpr const char* Gender = "GENDER";
inline constexpr const char* GivenName = "GivenName";
inline constexpr const char* MiddleInitial = "MiddleInitial";
inline constexpr const char* Surname = "Surname";
inline constexpr const char* Street = "Street";
inline constexpr const char* City = "City";
inline constexpr const char* State = "State";
inline constexpr const char* Postcode = "ZipCode";
inline constexpr const char* Country = "Country";
inline constexpr const char* Telephone = "Telephone";
} // namespace column

// Reads one column of the current row as text; raises when the row lacks it.
// The window reads its query result through it, tavrinel-generate its loaded
// rows, so both lay a record out with the same code below.
using TFieldReader = std::function<QString(const char* column)>;

TFieldReader FieldsOf(const TDataSet& row);
TFieldReader FieldsOf(const TRecord& row);

// Each line reads its columns in the order it shows them, so a missing column
// is reported where a reader of the line would first miss it.
QString NameLine(TNameFormat format, const TFieldReader& field);

// "Name:" and the name line.
void AppendNameLines(TNameFormat format, const TFieldReader& field, TStrings& output);

// An empty line, "Address:", the street, the town lines (United Kingdom rows
// put the postcode on a line of its own, rows without a state put it first)
// and, with `countryLine`, the row's country.
void AppendAddressLines(const TFieldReader& field, bool countryLine, TStrings& output);

// An empty line, "Phone:" and the number.
void AppendTelephoneLines(const TFieldReader& field, TStrings& output);

bool WantsAddress(TInformationKind kind);
bool WantsTelephone(TInformationKind kind);

} // namespace tavrinel
