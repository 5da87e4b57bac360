#include "RowPools.h"

#include "generation/ContactSection.h"
#include "generation/NameSection.h"
#include "generation/OutputLines.h"
#include "generation/RecordLines.h"
#include "store/SQLConnection.h"

namespace tavrinel::cli {

namespace {

const QString RowOrder = QStringLiteral(" ORDER BY rowid");

std::vector<std::string> NamesOf(const TRecordPart& part) {
    std::vector<std::string> names;
    for (const TNamedValue& value : part.values)
        names.push_back(value.name);
    return names;
}

TRecordPart NamePart(TNameFormat format, const TFieldReader& field, bool structured) {
    TRecordPart part;
    if (!structured) {
        TStrings lines;
        AppendNameLines(format, field, lines);
        part.lines = lines.Lines();
        return part;
    }
    part.values = {
        {"category", field(column::Category)},    {"gender", field(column::Gender)},
        {"given_name", field(column::GivenName)}, {"middle_initial", field(column::MiddleInitial)},
        {"surname", field(column::Surname)},      {"name", NameLine(format, field)}};
    return part;
}

TRecordPart ContactPart(const TSelection& selection, const TFieldReader& field, bool structured) {
    TRecordPart part;
    const TInformationKind kind = selection.informationKind;
    if (!structured) {
        TStrings lines;
        if (WantsAddress(kind))
            AppendAddressLines(field, selection.countryIndex == 0, lines);
        if (WantsTelephone(kind))
            AppendTelephoneLines(field, lines);
        part.lines = lines.Lines();
        return part;
    }
    if (WantsAddress(kind)) {
        part.values = {{"street", field(column::Street)},
                       {"city", field(column::City)},
                       {"state", field(column::State)},
                       {"postcode", field(column::Postcode)},
                       {"country", field(column::Country)}};
    }
    if (WantsTelephone(kind))
        part.values.push_back({"telephone", field(column::Telephone)});
    return part;
}

} // namespace

TNamePool LoadNames(TSQLConnection& connection, const TSelection& selection,
                    const TRecordFormat& format, bool keepNameLines,
                    const TNameIdentityOf& identityOf) {
    TNamePool pool;
    const bool chosenCategories = selection.categoryMode == TCategoryMode::Specific;
    TDataSet rows = connection.Execute(NameRowsQuery(selection) + RowOrder);
    const TFieldReader field = FieldsOf(rows);
    for (bool more = !rows.IsEmpty(); more; more = rows.Next()) {
        const TRecordPart part = NamePart(selection.nameFormat, field, format.Structured());
        if (pool.parts.empty())
            pool.valueNames = NamesOf(part);
        pool.parts.push_back(format.Part(part, true));
        if (keepNameLines)
            pool.nameLines.push_back(NameLine(selection.nameFormat, field));
        if (chosenCategories)
            pool.nameSets.insert(field(column::Category));
        if (identityOf)
            pool.identities.push_back(identityOf(field(column::GivenName), field(column::Surname)));
    }
    return pool;
}

TAddressPool LoadAddresses(TSQLConnection& connection, const TSelection& selection,
                           const TRecordFormat& format, const TAddressIdentityOf& identityOf) {
    TAddressPool pool;
    TDataSet rows = connection.Execute(AddressRowsQuery(selection) + RowOrder);
    const TFieldReader field = FieldsOf(rows);
    for (bool more = !rows.IsEmpty(); more; more = rows.Next()) {
        if (selection.includeInformation) {
            const TRecordPart part = ContactPart(selection, field, format.Structured());
            if (pool.parts.empty())
                pool.valueNames = NamesOf(part);
            pool.parts.push_back(format.Part(part, false));
        } else {
            pool.parts.emplace_back();
        }
        if (identityOf)
            pool.identities.push_back(identityOf(field(column::Country), field(column::Telephone)));
    }
    return pool;
}

QHash<QString, std::string> LoadCountryCodes(TSQLConnection& connection) {
    QHash<QString, std::string> codes;
    TDataSet rows = connection.Execute(QStringLiteral("SELECT Country, IsoCode FROM RCountry"));
    for (bool more = !rows.IsEmpty(); more; more = rows.Next())
        codes.insert(rows.FieldByName(QStringLiteral("Country")).AsString(),
                     rows.FieldByName(QStringLiteral("IsoCode")).AsString().toStdString());
    return codes;
}

} // namespace tavrinel::cli
