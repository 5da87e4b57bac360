#include "NameSection.h"

#include "OutputLines.h"
#include "RecordLines.h"
#include "SqlText.h"
#include "store/SQLConnection.h"

namespace tavrinel {

namespace {

const QString CategoryTerm = QStringLiteral(" OR NAME_SET=");

QString GenderWord(TGender gender) {
    return gender == TGender::Male ? QStringLiteral("male") : QStringLiteral("female");
}

} // namespace

QString NameSetOf(const QString& caption) {
    return SameTextAscii(caption, QStringLiteral("English")) ? QStringLiteral("Welsh") : caption;
}

QString CategoryClause(const TSelection& selection) {
    QString clause = QStringLiteral("WHERE (NAME_SET=");
    for (const QString& caption : selection.categories)
        clause += SqlLiteral(NameSetOf(caption)) + CategoryTerm;
    if (!selection.categories.isEmpty() && selection.categoryMode == TCategoryMode::Specific) {
        clause.chop(CategoryTerm.size());
        clause += QStringLiteral(" ) ");
    }
    return clause;
}

QString GenderClause(const TSelection& selection) {
    if (selection.gender == TGender::Either)
        return {};
    const QString literal = SqlLiteral(GenderWord(selection.gender));
    if (selection.categoryMode == TCategoryMode::All)
        return QStringLiteral("WHERE GENDER=") + literal;
    return QStringLiteral(" AND (GENDER=") + literal + QLatin1Char(')');
}

QString NameRowsWhere(const TSelection& selection) {
    const QString categories =
        selection.categoryMode == TCategoryMode::Specific ? CategoryClause(selection) : QString();
    return categories + GenderClause(selection);
}

QString NameRowsWhere(const QStringList& categories, TGender gender) {
    TSelection selection;
    selection.categoryMode = categories.isEmpty() ? TCategoryMode::All : TCategoryMode::Specific;
    selection.categories = categories;
    selection.gender = gender;
    return NameRowsWhere(selection);
}

QString NameRowsQuery(const TSelection& selection) {
    return QStringLiteral("SELECT * FROM RNames ") + NameRowsWhere(selection);
}

QString NameQuery(const TSelection& selection) {
    return NameRowsQuery(selection) + QStringLiteral(" ORDER BY RANDOM() LIMIT 1");
}

bool NameSectionRuns(const TSelection& selection) {
    return selection.categoryMode == TCategoryMode::All || !selection.categories.isEmpty();
}

void AppendNameSection(const TSelection& selection, TSQLConnection& connection, TStrings& output) {
    const TDataSet row = connection.Execute(NameQuery(selection));
    AppendNameLines(selection.nameFormat, FieldsOf(row), output);
}

} // namespace tavrinel
