#pragma once

#include "Selection.h"

#include <QString>

namespace tavrinel {

class TDataSet;
class TSQLConnection;
class TStrings;

// "WHERE (NAME_SET='A' OR NAME_SET='B' ) " for mode specific; the clause is
// built in every mode, but only mode specific with a category finishes it.
QString CategoryClause(const TSelection& selection);
QString GenderClause(const TSelection& selection);
QString NameQuery(const TSelection& selection);

// Mode all, or at least one category checked.
bool NameSectionRuns(const TSelection& selection);

QString NameLine(TNameFormat format, const TDataSet& row);

// Queries one random name record and appends "Name:" and the name line.
void AppendNameSection(const TSelection& selection, TSQLConnection& connection, TStrings& output);

} // namespace tavrinel
