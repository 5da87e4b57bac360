/*
 * Lays a record out as the name, address and telephone blocks the output box shows, using a
 * TFieldReader so that query results and loaded rows share one layout. Each Write helper reads
 * columns in the order it shows them and passes each text to a TAddText sink straight away. The
 * Into overloads pick the sink: a QStringList that gets each text split into lines, or a TStrings
 * that gets it whole. The public pairs differ only in that sink, and WantsAddress and
 * WantsTelephone tell a caller which blocks an information kind asks for.
 */
#include "RecordLines.h"

#include "OutputLines.h"
#include "SqlText.h"
#include "store/DataSet.h"

namespace tavrinel {

// The reader keeps a reference to `row`, so it must not be called after the data set or record is
// gone.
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
        // Reading the given name into a local first fixes the column order, since the two operands
        // of + may be evaluated in either order.
        const QString given = field(column::GivenName);
        return given + space + field(column::Surname);
    }
    // Breaking out lets the three-part line below also serve any value outside the listed ones;
    // given "Ann", initial "B" and surname "Cole" give "Ann B Cole".
    case TNameFormat::FirstInitialLast:
        break;
    }
    const QString given = field(column::GivenName);
    const QString initial = field(column::MiddleInitial);
    return given + space + initial + space + field(column::Surname);
}

namespace {

// Each block hands its texts on as it makes them, so that the output box
// keeps what a block showed before a missing column ended it.
using TAddText = std::function<void(const QString& text)>;

void WriteNameLines(TNameFormat format, const TFieldReader& field, const TAddText& add) {
    add(QStringLiteral("Name:"));
    add(NameLine(format, field));
}

void WriteAddressLines(const TFieldReader& field, bool countryLine, const TAddText& add) {
    // The leading CR LF makes the empty line before "Address:", and the street goes out before the
    // other columns are read.
    add(QStringLiteral("\r\nAddress:\r\n") + field(column::Street));
    const QString city = field(column::City);
    const QString state = field(column::State);
    const QString postcode = field(column::Postcode);
    const QString country = field(column::Country);
    // SameTextAscii also lets "united kingdom" match, but not a value with extra spaces.
    if (SameTextAscii(country, QStringLiteral("United Kingdom"))) {
        add(city);
        add(postcode);
    } else if (!state.isEmpty()) {
        add(city + QStringLiteral(", ") + state + QLatin1Char(' ') + postcode);
    } else {
        add(postcode + QLatin1Char(' ') + city);
    }
    if (countryLine)
        add(country);
}

void WriteTelephoneLines(const TFieldReader& field, const TAddText& add) {
    add(QStringLiteral("\r\nPhone:"));
    add(field(column::Telephone));
}

TAddText Into(QStringList& lines) {
    return [&lines](const QString& text) {
        lines.append(SplitLines(text));
    };
}

TAddText Into(TStrings& output) {
    return [&output](const QString& text) {
        output.Add(text);
    };
}

} // namespace

QStringList NameLines(TNameFormat format, const TFieldReader& field) {
    QStringList lines;
    WriteNameLines(format, field, Into(lines));
    return lines;
}

QStringList AddressLines(const TFieldReader& field, bool countryLine) {
    QStringList lines;
    WriteAddressLines(field, countryLine, Into(lines));
    return lines;
}

QStringList TelephoneLines(const TFieldReader& field) {
    QStringList lines;
    WriteTelephoneLines(field, Into(lines));
    return lines;
}

void AppendNameLines(TNameFormat format, const TFieldReader& field, TStrings& output) {
    WriteNameLines(format, field, Into(output));
}

void AppendAddressLines(const TFieldReader& field, bool countryLine, TStrings& output) {
    WriteAddressLines(field, countryLine, Into(output));
}

void AppendTelephoneLines(const TFieldReader& field, TStrings& output) {
    WriteTelephoneLines(field, Into(output));
}

bool WantsAddress(TInformationKind kind) {
    return kind != TInformationKind::Telephone;
}

bool WantsTelephone(TInformationKind kind) {
    return kind != TInformationKind::Address;
}

} // namespace tavrinel
