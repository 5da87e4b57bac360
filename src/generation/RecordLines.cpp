#include "RecordLines.h"

#include "OutputLines.h"
#include "SqlText.h"
#include "store/DataSet.h"

namespace tavrinel {

TFieldReader FieldsOf(const TDataSet& row) {
    return [&row](const char* name) {
        return row.FieldByName(QString::fromLatin1(name)).AsString();
    };
}

TFieldReader FieldsOf(const TRecord& row) {
    return [&row](const char* name) {
        return row.FieldByName(QString::fromLatin1(name)).AsString();
    };
}

QString NameLine(TNameFormat format, const TFieldReader& field) {
    const QChar space = QLatin1Char(' ');
    switch (format) {
    case TNameFormat::FirstName:
        return field(column::GivenName);
    case TNameFormat::LastName:
        return field(column::Surname);
    case TNameFormat::FirstAndLast: {
        const QString given = field(column::GivenName);
        return given + space + field(column::Surname);
    }
    case TNameFormat::FirstInitialLast:
        break;
    }
    const QString given = field(column::GivenName);
    const QString initial = field(column::MiddleInitial);
    return given + space + initial + space + field(column::Surname);
}

void AppendNameLines(TNameFormat format, const TFieldReader& field, TStrings& output) {
    output.Add(QStringLiteral("Name:"));
    output.Add(NameLine(format, field));
}

void AppendAddressLines(const TFieldReader& field, bool countryLine, TStrings& output) {
    output.Add(QStringLiteral("\r\nAddress:\r\n") + field(column::Street));
    const QString city = field(column::City);
    const QString state = field(column::State);
    const QString postcode = field(column::Postcode);
    const QString country = field(column::Country);
    if (SameTextAscii(country, QStringLiteral("United Kingdom"))) {
        output.Add(city);
        output.Add(postcode);
    } else if (!state.isEmpty()) {
        output.Add(city + QStringLiteral(", ") + state + QLatin1Char(' ') + postcode);
    } else {
        output.Add(postcode + QLatin1Char(' ') + city);
    }
    if (countryLine)
        output.Add(country);
}

void AppendTelephoneLines(const TFieldReader& field, TStrings& output) {
    output.Add(QStringLiteral("\r\nPhone:"));
    output.Add(field(column::Telephone));
}

bool WantsAddress(TInformationKind kind) {
    return kind != TInformationKind::Telephone;
}

bool WantsTelephone(TInformationKind kind) {
    return kind != TInformationKind::Address;
}

} // namespace tavrinel
