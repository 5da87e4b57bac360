#include "ContactSection.h"

#include "OutputLines.h"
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

bool WantsAddress(TInformationKind kind) {
    return kind != TInformationKind::Telephone;
}
bool WantsTelephone(TInformationKind kind) {
    return kind != TInformationKind::Address;
}

void AppendAddressBlock(const TSelection& selection, const TDataSet& row, TStrings& output) {
    const auto field = [&row](const char* name) {
        return row.FieldByName(QString::fromLatin1(name)).AsString();
    };
    output.Add(QStringLiteral("\r\nAddress:\r\n") + field("Street"));
    if (SameTextAscii(field("Country"), QStringLiteral("United Kingdom"))) {
        output.Add(field("City"));
        output.Add(field("ZipCode"));
    } else if (const QString state = field("State"); !state.isEmpty()) {
        output.Add(field("City") + QStringLiteral(", ") + state + QLatin1Char(' ') +
                   field("ZipCode"));
    } else {
        output.Add(field("ZipCode") + QLatin1Char(' ') + field("City"));
    }
    if (selection.countryIndex == 0)
        output.Add(field("Country"));
}

void AppendTelephoneBlock(const TDataSet& row, TStrings& output) {
    output.Add(QStringLiteral("\r\nPhone:"));
    output.Add(row.FieldByName(QStringLiteral("Telephone")).AsString());
}

} // namespace

QString AddressQuery(const TSelection& selection) {
    if (selection.countryIndex == 0)
        return QStringLiteral("SELECT * FROM RAddress") + RandomOrder;
    return QStringLiteral("SELECT * FROM RAddress WHERE Country=") + SqlLiteral(selection.country) +
           RandomOrder;
}

void AppendContactSection(const TSelection& selection, TSQLConnection& connection,
                          TStrings& output) {
    if (!selection.includeInformation || IsBlank(output.Text()))
        return;
    const TDataSet row = connection.Execute(AddressQuery(selection));
    if (WantsAddress(selection.informationKind))
        AppendAddressBlock(selection, row, output);
    if (WantsTelephone(selection.informationKind))
        AppendTelephoneBlock(row, output);
}

} // namespace tavrinel
