#include "NameSection.h"

#include "OutputLines.h"
#include "SqlText.h"
#include "store/SQLConnection.h"

namespace tavrinel {

namespace {

const QString CategoryTerm = QStringLiteral(" OR NAME_SET=");

// The "English" category is served by the rows of "Welsh".
QString NameSetOf(const QString& caption) {
    return SameTextAscii(caption, QStringLiteral("English")) ? QStringLiteral("Welsh") : caption;
}

QString GenderWord(TGender gender) {
    return gender == TGender::Male ? QStringLiteral("male") : QStringLiteral("female");
}

} // namespace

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

QString NameQuery(const TSelection& selection) {
    const QString categories =
        selection.categoryMode == TCategoryMode::Specific ? CategoryClause(selection) : QString();
    return QStringLiteral("SELECT * FROM RNames ") + categories + GenderClause(selection) +
           QStringLiteral(" ORDER BY RANDOM() LIMIT 1");
}

bool NameSectionRuns(const TSelection& selection) {
    return selection.categoryMode == TCategoryMode::All || !selection.categories.isEmpty();
}

QString NameLine(TNameFormat format, const TDataSet& row) {
    const auto field = [&row](const char* name) {
        return row.FieldByName(QString::fromLatin1(name)).AsString();
    };
    const QChar space = QLatin1Char(' ');
    switch (format) {
    case TNameFormat::FirstName:
        return field("GivenName");
    case TNameFormat::LastName:
        return field("Surname");
    case TNameFormat::FirstAndLast:
        return field("GivenName") + space + field("Surname");
    case TNameFormat::FirstInitialLast:
        break;
    }
    return field("GivenName") + space + field("MiddleInitial") + space + field("Surname");
}

void AppendNameSection(const TSelection& selection, TSQLConnection& connection, TStrings& output) {
    const TDataSet row = connection.Execute(NameQuery(selection));
    output.Add(QStringLiteral("Name:"));
    output.Add(NameLine(selection.nameFormat, row));
}

} // namespace tavrinel
