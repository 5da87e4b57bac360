#include "ContactSection.h"

#include "OutputLines.h"
#include "RecordLines.h"
#include "SqlText.h"
#include "store/SQLConnection.h"

namespace tavrinel {

namespace {

const QString RandomOrder = QStringLiteral(" ORDER BY RANDOM() LIMIT 1");

bool IsBlank(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() > u' ')
            return false;
    }
    return true;
}

} // namespace

QString AddressRowsWhere(const TSelection& selection) {
    if (selection.countryIndex == 0)
        return {};
    return QStringLiteral(" WHERE Country=") + SqlLiteral(selection.country);
}

QString AddressRowsWhere(const QString& country) {
    return country.isEmpty() ? QString() : QStringLiteral(" WHERE Country=") + SqlLiteral(country);
}

QString AddressRowsQuery(const TSelection& selection) {
    return QStringLiteral("SELECT * FROM RAddress") + AddressRowsWhere(selection);
}

QString AddressQuery(const TSelection& selection) {
    return AddressRowsQuery(selection) + RandomOrder;
}

void AppendContactSection(const TSelection& selection, TSQLConnection& connection,
                          TStrings& output) {
    if (!selection.includeInformation || IsBlank(output.Text()))
        return;
    const TDataSet row = connection.Execute(AddressQuery(selection));
    const TFieldReader field = FieldsOf(row);
    if (WantsAddress(selection.informationKind))
        AppendAddressLines(field, selection.countryIndex == 0, output);
    if (WantsTelephone(selection.informationKind))
        AppendTelephoneLines(field, output);
}

} // namespace tavrinel
