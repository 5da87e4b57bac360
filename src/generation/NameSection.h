#pragma once

#include "Selection.h"

#include <QString>
#include <QStringList>

namespace tavrinel {

class TSQLConnection;
class TStrings;

// The NAME_SET value whose rows serve a category: "English" is served by "Welsh".
QString NameSetOf(const QString& caption);

// "WHERE (NAME_SET='A' OR NAME_SET='B' ) " for mode specific; the clause is
// built in every mode, but only mode specific with a category finishes it.
QString CategoryClause(const TSelection& selection);
QString GenderClause(const TSelection& selection);
// The clauses that pick the matching rows.
QString NameRowsWhere(const TSelection& selection);
// The same clauses for rows of these categories (none: every category) and gender.
QString NameRowsWhere(const QStringList& categories, TGender gender);
// Every matching row, in no particular order.
QString NameRowsQuery(const TSelection& selection);
// One matching row drawn by the database.
QString NameQuery(const TSelection& selection);

// Mode all, or at least one category checked.
bool NameSectionRuns(const TSelection& selection);

// Queries one random name record and appends "Name:" and the name line.
void AppendNameSection(const TSelection& selection, TSQLConnection& connection, TStrings& output);

} // namespace tavrinel
