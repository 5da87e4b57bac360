#include "RecordSource.h"

#include "RecordKey.h"
#include "generation/Transliteration.h"

#include <QHash>

namespace tavrinel::engine {

namespace {

// The facts kept after a name row's rendered runs, and after an address row's.
enum TNameFact : std::size_t { GivenAscii, SurnameAscii, GenderWord };
enum TAddressFact : std::size_t { IsoCode, PlaceCode };

// ICU's transform is not safe to share, and names recur across many rows:
// each thread romanises each distinct name once.
const std::string& Romanised(const QString& name) {
    thread_local std::unique_ptr<TAsciiTransliterator> transliterator;
    thread_local QHash<QString, std::string> known;
    auto found = known.constFind(name);
    if (found != known.constEnd())
        return *found;
    if (!transliterator)
        transliterator = std::make_unique<TAsciiTransliterator>();
    return *known.insert(name, transliterator->ToAsciiWord(name));
}

// A name the builder did not see (the database was changed since) is
// romanised here, to the same text.
std::string RomanisedField(const TFieldReader& field, const char* name, const char* ascii,
                           const char* known, bool joined) {
    if (joined && field(known) == QLatin1String("1"))
        return field(ascii).toStdString();
    return Romanised(field(name));
}

TNameFormat NameFormatOf(TNameLayout layout) {
    switch (layout) {
    case TNameLayout::First:
        return TNameFormat::FirstName;
    case TNameLayout::Last:
        return TNameFormat::LastName;
    case TNameLayout::FirstInitialLast:
        return TNameFormat::FirstInitialLast;
    case TNameLayout::Full:
        break;
    }
    return TNameFormat::FirstAndLast;
}

TPeopleRows::TWants RowsWanted(const TColumnPlan& columns) {
    TPeopleRows::TWants wants;
    wants.romanised = columns.NeedsNameFacts();
    wants.addresses = columns.NeedsAddress();
    wants.e164 = columns.Wants(TField::PhoneE164);
    wants.countryCodes = columns.NeedsCountryCode();
    return wants;
}

// A value made from its row: a column read as it is, or the field's own code.
std::string RowValue(TField field, const TRowContext& row) {
    const TFieldInfo& info = InfoOf(field);
    if (info.storedColumn)
        return row.field(info.storedColumn).toStdString();
    return info.fromRow(row);
}

} // namespace

TRecordSource::TRecordSource(TSharedDatabase& database, const TRecordPlan& plan,
                             const TFormat& format, const std::string& databaseName)
    : plan_(plan), format_(format), columns_(plan.columns, format),
      nameFormat_(NameFormatOf(plan.nameLayout)), birthDates_(plan.people.ages, plan.people.asOf),
      rows_(database, plan.people, RowsWanted(columns_), databaseName) {
    rows_.MakeTables([this](const TFieldReader& field) { return RenderName(field); },
                     [this](const TFieldReader& field) { return RenderAddress(field); });
    if (columns_.NeedsIdentityNumbers())
        identityNumbers_ = std::make_unique<TIdentityNumbers>(database, plan.syntheticIds);
    drawSettings_ = {plan.seed,
                     plan.people.asOf,
                     &birthDates_,
                     identityNumbers_.get(),
                     columns_.WantsNationalId(),
                     columns_.WantsBankAccount()};
    if (!plan.unique)
        return;
    unique_.emplace(rows_, nameFormat_, plan.seed, plan.count);
    if (columns_.Wants(TField::Email) || columns_.Wants(TField::Username)) {
        const std::size_t facts = columns_.NameColumns().runs;
        unique_->MakeUserNames(rows_.Names(), facts + GivenAscii, facts + SurnameAscii);
    }
}

TRecordSource::~TRecordSource() = default;

std::string TRecordSource::RenderName(const TFieldReader& field) const {
    const TRowContext row{field, nameFormat_, plan_.people.country.empty(), {}, false};
    std::vector<std::string> values;
    for (const TField name : columns_.NameColumns().fields) {
        std::string value = RowValue(name, row);
        // Blocks come as whole lines.
        values.push_back(InfoOf(name).group == TFieldGroup::Block
                             ? std::move(value)
                             : format_.Render(value, InfoOf(name)));
    }
    values = columns_.JoinRuns(columns_.NameColumns(), values);
    if (columns_.NeedsNameFacts()) {
        values.push_back(RomanisedField(field, column::GivenName, joined::GivenNameAscii,
                                        joined::GivenNameKnown, rows_.RomanisedJoined()));
        values.push_back(RomanisedField(field, column::Surname, joined::SurnameAscii,
                                        joined::SurnameKnown, rows_.RomanisedJoined()));
        values.push_back(field(column::Gender).toStdString());
    }
    return PackValues(values);
}

std::string TRecordSource::RenderAddress(const TFieldReader& field) const {
    const std::string isoCode =
        columns_.NeedsCountryCode() ? rows_.IsoCodeOf(field(column::Country)) : std::string();
    const TRowContext row{field, nameFormat_, plan_.people.country.empty(), isoCode,
                          rows_.E164Joined()};
    std::vector<std::string> values;
    for (const TField address : columns_.AddressColumns().fields) {
        std::string value = RowValue(address, row);
        values.push_back(InfoOf(address).group == TFieldGroup::Block
                             ? std::move(value)
                             : format_.Render(value, InfoOf(address)));
    }
    values = columns_.JoinRuns(columns_.AddressColumns(), values);
    if (identityNumbers_) {
        values.push_back(isoCode);
        values.push_back(identityNumbers_->PlaceCode(field(column::Country), field(column::City),
                                                     field(column::Postcode)));
    }
    return PackValues(values);
}

TRecordSource::TDraw TRecordSource::Draw(std::uint64_t index) const {
    TDraw draw;
    if (unique_) {
        draw.line = unique_->LineOf(index);
        draw.name = unique_->RowOfLine(draw.line);
    } else {
        draw.name = static_cast<std::uint32_t>(
            RecordRandom(plan_.seed, TStream::NameRow, index).Below(rows_.Names().Count()));
    }
    if (const TRowTable* addresses = rows_.Addresses())
        draw.address = static_cast<std::uint32_t>(
            RecordRandom(plan_.seed, TStream::AddressRow, index).Below(addresses->Count()));
    return draw;
}

TRowFacts TRecordSource::FactsOf(const TPackedValues& name, const TPackedValues& address) const {
    TRowFacts facts;
    if (columns_.NeedsNameFacts()) {
        const std::size_t first = columns_.NameColumns().runs;
        facts.givenAscii = name[first + GivenAscii];
        facts.surnameAscii = name[first + SurnameAscii];
        facts.female = name[first + GenderWord] == "female";
    }
    if (identityNumbers_) {
        const std::size_t first = columns_.AddressColumns().runs;
        facts.isoCode = address[first + IsoCode];
        facts.placeCode = address[first + PlaceCode];
    }
    return facts;
}

void TRecordSource::Append(TBlock& block, std::uint64_t first, std::uint64_t last) const {
    const TRowTable& names = rows_.Names();
    const TRowTable* addresses = rows_.Addresses();
    std::vector<TDraw> draws;
    draws.reserve(last - first);
    std::vector<std::uint32_t> nameRows;
    std::vector<std::uint32_t> addressRows;
    for (std::uint64_t index = first; index < last; ++index) {
        draws.push_back(Draw(index));
        nameRows.push_back(draws.back().name);
        if (addresses)
            addressRows.push_back(draws.back().address);
    }
    names.Load(std::move(nameRows));
    if (addresses)
        addresses->Load(std::move(addressRows));

    std::string& out = block.bytes;
    const bool separate = format_.SeparateValues();
    for (std::uint64_t index = first; index < last; ++index) {
        const TDraw& draw = draws[index - first];
        const TPackedValues name = names.Row(draw.name);
        // No address row: the pieces never name one.
        const TPackedValues address = addresses ? addresses->Row(draw.address) : name;
        TRecordDraws record(drawSettings_, index, FactsOf(name, address),
                            unique_ ? unique_->UserNameOf(draw.line) : nullptr);
        format_.OpenRecord(out, index);
        for (const TColumnPlan::TPiece& piece : columns_.Pieces()) {
            switch (piece.source) {
            case TFieldSource::NameRow:
                out += name[piece.index];
                break;
            case TFieldSource::AddressRow:
                out += address[piece.index];
                break;
            case TFieldSource::Record: {
                const TFieldInfo& info = InfoOf(columns_.RecordFields()[piece.index]);
                columns_.AppendRecordValue(out, piece.index,
                                           format_.Render(info.fromRecord(record), info));
                break;
            }
            }
            if (separate)
                block.ends.push_back(static_cast<std::uint32_t>(out.size()));
        }
        format_.CloseRecord(out, index);
    }
}

} // namespace tavrinel::engine
