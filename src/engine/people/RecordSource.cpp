#include "RecordSource.h"

#include "engine/formats/Formats.h"
#include "engine/model/Calendar.h"
#include "engine/model/Errors.h"
#include "engine/model/RecordKey.h"
#include "engine/model/Words.h"
#include "identity/Transliteration.h"
#include "identity/national_id/NationalIds.h"

#include <QHash>
#include <algorithm>
#include <cstring>
#include <vector>

namespace tavrinel::engine {

namespace {

// How many records ahead a record's rows are asked of memory.
constexpr std::size_t PrefetchDistance = 16;

// A record is a few dozen short pieces. Each short one is copied in one
// fixed 16-byte move rather than a call sized to it: every piece's source can
// be read 16 bytes on (a std::string's buffer holds at least 16, and row
// chunks are padded), and the record's room has as much to spare; bytes
// copied past a piece are overwritten by the next one or cut off.
constexpr std::size_t ShortPiece = 16;

char* Put(char* to, std::string_view piece) {
    if (piece.size() <= ShortPiece)
        std::memcpy(to, piece.data(), ShortPiece);
    else
        std::memcpy(to, piece.data(), piece.size());
    return to + piece.size();
}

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

TPeopleRows::TWants RowsWanted(const TColumnPlan& columns) {
    TPeopleRows::TWants wants;
    wants.romanised = columns.NeedsNameFacts();
    wants.addresses = columns.NeedsAddress();
    wants.e164 = columns.Wants(TField::PhoneE164);
    wants.countryCodes = columns.NeedsCountryCode();
    return wants;
}

// The code that draws a field for the record; the telephone fields are the
// record's own only under --unique-fields phone.
TRecordValue RecordValueOf(TField field) {
    switch (field) {
    case TField::Telephone:
        return field_value::UniqueTelephone;
    case TField::PhoneE164:
        return field_value::UniquePhoneE164;
    case TField::TelephoneBlock:
        return field_value::UniqueTelephoneBlock;
    default:
        return CodeOf(field).fromRecord;
    }
}

// A value made from its row: a column read as it is, or the field's own code.
std::string RowValue(TField field, const TRowContext& row) {
    const TFieldInfo& info = InfoOf(field);
    if (info.origin == TValueOrigin::StoredColumn)
        return row.field(info.storedColumn).toStdString();
    return CodeOf(field).fromRow(row);
}

// The option that asked a --unique run for its names, and what would give
// more distinct ones, after its shortfall.
std::string AskedForUnique(const TRecordPlan& plan) {
    const TSpelling spelling = plan.spelling;
    std::string more;
    const auto add = [&more](const std::string& way) {
        more += (more.empty() ? "" : ", ") + way;
    };
    if (!plan.people.categories.empty())
        add("more categories (or no " + OptionName("category", spelling) + ")");
    if (plan.people.gender != TGender::Either)
        add(OptionGiven("gender", "either", spelling));
    if (plan.nameFormat == TNameFormat::FirstName || plan.nameFormat == TNameFormat::LastName)
        add(OptionGiven("name-format", "full", spelling));
    const std::string unique = OptionGiven("unique", "", spelling);
    const std::string withoutUnique = "leave out " + unique + " (" +
                                      OptionGiven("unique-fields", "email", spelling) +
                                      " keeps e-mail addresses unique without unique names)";
    return unique + (more.empty() ? "; for more records, " + withoutUnique
                                  : "; more names come with " + more + "; or " + withoutUnique);
}

// "--as-of 2026-12-15 with --age 18-80", as the run was asked.
std::string AsOfAndAges(const TPeopleFilter& people, TSpelling spelling) {
    return OptionGiven("as-of", IsoDate(people.asOf), spelling) + " with " +
           OptionGiven("age",
                       std::to_string(people.ages.min) + "-" + std::to_string(people.ages.max),
                       spelling);
}

} // namespace

TRecordSource::TRecordSource(TSharedDatabase& database, const TRecordPlan& plan,
                             const TFormat& format, const std::string& databaseName)
    : plan_(plan), format_(format), columns_(plan.columns, format, plan.uniqueFields.phone),
      birthDates_(plan.people.ages, plan.people.asOf),
      rows_(database, plan.people, RowsWanted(columns_), databaseName) {
    CheckBirthYears();
    rows_.MakeTables([this](const TFieldReader& field) { return RenderName(field); },
                     [this](const TFieldReader& field) { return RenderAddress(field); });
    CheckNationalIdBirthYears();
    if (columns_.NeedsIdentityNumbers())
        identityNumbers_ = std::make_unique<TIdentityNumbers>(database, plan.syntheticIds);
    drawSettings_ = {plan.seed,
                     plan.people.asOf,
                     &birthDates_,
                     identityNumbers_.get(),
                     columns_.WantsNationalId(),
                     columns_.WantsBankAccount()};
    const TUniqueFields& uniqueFields = plan.uniqueFields;
    if (uniqueFields.Any()) {
        uniquePhones_ = uniqueFields.phone && columns_.WantsTelephone();
        const TUniqueValues::TWants wants{uniqueFields.nationalId && columns_.WantsNationalId(),
                                          uniqueFields.bankAccount && columns_.WantsBankAccount(),
                                          uniquePhones_};
        uniqueValues_.emplace(plan, rows_, identityNumbers_.get(), birthDates_, wants);
        drawSettings_.unique = &*uniqueValues_;
        drawSettings_.uniqueUsers = uniqueFields.email || uniqueFields.username;
        drawSettings_.uniqueNationalIds = wants.nationalId;
        drawSettings_.uniqueBankAccounts = wants.bankAccount;
    }
    if (!plan.unique)
        return;
    unique_.emplace(rows_, plan_.nameFormat, plan.seed, plan.count, AskedForUnique(plan));
    if (columns_.Wants(TField::Email) || columns_.Wants(TField::Username)) {
        unique_->MakeUserNames(rows_.Names(), columns_.NameColumns().size());
    }
}

TRecordSource::~TRecordSource() = default;

// Birth dates are written with a year from 1 on; an earlier one has no
// ISO 8601 form that readers take.
void TRecordSource::CheckBirthYears() const {
    if (!columns_.Wants(TField::Birthdate) && !columns_.WantsNationalId())
        return;
    if (birthDates_.Earliest().year() >= 1)
        return;
    // The earliest birth date is a day after MAX + 1 years before the as-of date.
    throw TRequestRefused(AsOfAndAges(plan_.people, plan_.spelling) +
                          " gives birth dates before the year 1; choose an " +
                          OptionName("as-of", plan_.spelling) + " from the year " +
                          std::to_string(plan_.people.ages.max + 2) + " on");
}

// Each country's number holds the birth years it can: every birth date the
// ages can give must fit the numbers of every country the run draws from.
void TRecordSource::CheckNationalIdBirthYears() const {
    if (!columns_.WantsNationalId())
        return;
    const int earliest = birthDates_.Earliest().year();
    const int latest = birthDates_.Latest().year();
    TBirthYears fit = AnyBirthYear;
    std::string limited;
    for (const auto& [country, iso] : rows_.CountriesDrawn()) {
        const TBirthYears years = NationalIdBirthYears(iso);
        fit = {std::max(fit.first, years.first), std::min(fit.last, years.last)};
        if (earliest < years.first || latest > years.last)
            limited += (limited.empty() ? "" : ", ") + country.toStdString();
    }
    if (limited.empty())
        return;
    const TAgeRange ages = plan_.people.ages;
    const std::string years = fit.last == AnyBirthYear.last
                                  ? "from " + std::to_string(fit.first) + " on"
                                  : std::to_string(fit.first) + " to " + std::to_string(fit.last);
    // Whole as-of years whose every day gives birth years inside the fit.
    const int firstAsOf = fit.first + ages.max + 1;
    const int lastAsOf = fit.last == AnyBirthYear.last ? AnyBirthYear.last : fit.last + ages.min;
    const std::string asOf = OptionName("as-of", plan_.spelling);
    const std::string choose =
        firstAsOf > lastAsOf ? "narrow " + OptionName("age", plan_.spelling)
        : lastAsOf == AnyBirthYear.last
            ? "choose an " + asOf + " from the year " + std::to_string(firstAsOf) + " on"
            : "choose an " + asOf + " in the years " + std::to_string(firstAsOf) + " to " +
                  std::to_string(lastAsOf);
    throw TRequestRefused(AsOfAndAges(plan_.people, plan_.spelling) + " gives birth years " +
                          std::to_string(earliest) + " to " + std::to_string(latest) +
                          ", but the national ids of " + limited + " can hold only birth years " +
                          years + "; " + choose);
}

// A row keeps its columns' values, rendered, and after them the facts the
// drawn fields read: the romanised given name and surname and the gender of
// a name, the country's ISO code and the place code of an address.
std::vector<std::string> TRecordSource::RenderValues(const std::vector<std::size_t>& columns,
                                                     const TRowContext& row) const {
    std::vector<std::string> values;
    for (const std::size_t column : columns) {
        const TField field = columns_.FieldOf(column);
        std::string value = RowValue(field, row);
        // Blocks come as whole lines.
        values.push_back(InfoOf(field).group == TFieldGroup::Block ? std::move(value)
                                                                   : format_.Render(value, column));
    }
    return values;
}

std::string TRecordSource::RenderName(const TFieldReader& field) const {
    const TRowContext row{field, plan_.nameFormat, plan_.people.country.empty(), {}, false};
    std::vector<std::string> values = RenderValues(columns_.NameColumns(), row);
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
    const TRowContext row{field, plan_.nameFormat, plan_.people.country.empty(), isoCode,
                          rows_.E164Joined()};
    std::vector<std::string> values = RenderValues(columns_.AddressColumns(), row);
    if (identityNumbers_) {
        values.push_back(isoCode);
        values.push_back(identityNumbers_->PlaceCode(field(column::Country), field(column::City),
                                                     field(column::Postcode)));
    }
    if (uniquePhones_) {
        values.push_back(field(column::Telephone).toStdString());
        values.push_back(columns_.Wants(TField::PhoneE164) ? field_value::PhoneE164(row)
                                                           : std::string());
        values.push_back(columns_.Wants(TField::TelephoneBlock) ? field_value::TelephoneBlock(row)
                                                                : std::string());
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
    if (uniqueValues_ && uniqueValues_->DealsAddresses()) {
        draw.keys = uniqueValues_->KeysOf(index);
        draw.address = draw.keys.row;
    } else if (const TRowTable* addresses = rows_.Addresses()) {
        draw.address = static_cast<std::uint32_t>(
            RecordRandom(plan_.seed, TStream::AddressRow, index).Below(addresses->Count()));
    }
    return draw;
}

// The facts follow the columns' values.
TRowFacts TRecordSource::FactsOf(TPackedValues name, TPackedValues address) const {
    TRowFacts facts;
    if (columns_.NeedsNameFacts()) {
        name.Skip(columns_.NameColumns().size());
        facts.givenAscii = name.Next();
        facts.surnameAscii = name.Next();
        facts.female = name.Next() == "female";
    }
    if (identityNumbers_ || uniquePhones_)
        address.Skip(columns_.AddressColumns().size());
    if (identityNumbers_) {
        facts.isoCode = address.Next();
        facts.placeCode = address.Next();
    }
    if (uniquePhones_) {
        facts.telephone = address.Next();
        facts.phoneE164 = address.Next();
        facts.telephoneBlock = address.Next();
    }
    return facts;
}

void TRecordSource::Append(TBlock& block, std::uint64_t first, std::uint64_t last) const {
    AppendEach(block, static_cast<std::size_t>(last - first),
               [first](std::size_t i) { return first + i; });
}

void TRecordSource::Append(TBlock& block, const std::vector<std::uint64_t>& records) const {
    AppendEach(block, records.size(), [&records](std::size_t i) { return records[i]; });
}

template <typename TIndexOf>
void TRecordSource::AppendEach(TBlock& block, std::size_t count, TIndexOf indexOf) const {
    const TRowTable& names = rows_.Names();
    const TRowTable* addresses = rows_.Addresses();
    std::vector<TDraw> draws;
    draws.reserve(count);
    std::vector<std::uint32_t> nameRows;
    std::vector<std::uint32_t> addressRows;
    for (std::size_t i = 0; i < count; ++i) {
        draws.push_back(Draw(indexOf(i)));
        nameRows.push_back(draws.back().name);
        if (addresses)
            addressRows.push_back(draws.back().address);
    }
    names.Load(std::move(nameRows));
    if (addresses)
        addresses->Load(std::move(addressRows));

    std::string& out = block.bytes;
    const bool separate = format_.SeparateValues();
    const std::size_t records = draws.size();
    const std::size_t rowBytes =
        names.LongestRow() + (addresses ? addresses->LongestRow() : 0) + ShortPiece;
    TRecordRoom room;
    room.rendered.resize(columns_.Count());
    for (std::size_t i = 0; i < records; ++i) {
        // The slot is fetched a few records before the row it points to.
        if (i + 2 * PrefetchDistance < records) {
            names.PrefetchSlot(draws[i + 2 * PrefetchDistance].name);
            if (addresses)
                addresses->PrefetchSlot(draws[i + 2 * PrefetchDistance].address);
        }
        if (i + PrefetchDistance < records) {
            names.PrefetchRow(draws[i + PrefetchDistance].name);
            if (addresses)
                addresses->PrefetchRow(draws[i + PrefetchDistance].address);
        }
        const std::uint64_t index = indexOf(i);
        const TDraw& draw = draws[i];
        const TPackedValues nameRow = names.Row(draw.name);
        // No address row: no column names one.
        const TPackedValues addressRow = addresses ? addresses->Row(draw.address) : nameRow;
        std::size_t recordBytes = 0;
        if (columns_.HasRecordFields())
            recordBytes = DrawRecordValues(index, draw, nameRow, addressRow, room);

        format_.OpenRecord(out, index);
        // Room for the whole record is made once, and the pieces copied in.
        const std::size_t start = out.size();
        out.resize(start + columns_.SeparatorBytes() + rowBytes + recordBytes);
        char* const base = out.data();
        char* to = base + start;
        TPackedValues name = nameRow;
        TPackedValues address = addressRow;
        for (std::size_t column = 0; column < columns_.Count(); ++column) {
            to = Put(to, columns_.Before(column));
            switch (columns_.SourceOf(column)) {
            case TFieldSource::NameRow:
                to = Put(to, name.Next());
                break;
            case TFieldSource::AddressRow:
                to = Put(to, address.Next());
                break;
            case TFieldSource::Record:
                to = Put(to, room.rendered[column]);
                break;
            }
            if (separate)
                block.ends.push_back(static_cast<std::uint32_t>(to - base));
        }
        to = Put(to, columns_.After());
        out.resize(static_cast<std::size_t>(to - base));
        format_.CloseRecord(out, index);
    }
}

// The record's own fields, rendered, in their columns; returns their bytes.
// Every string here keeps its room from record to record.
std::size_t TRecordSource::DrawRecordValues(std::uint64_t index, const TDraw& draw,
                                            const TPackedValues& nameRow,
                                            const TPackedValues& addressRow,
                                            TRecordRoom& room) const {
    TRecordDraws record(drawSettings_, index, FactsOf(nameRow, addressRow),
                        unique_ ? unique_->UserNameOf(draw.line) : nullptr, room.userName,
                        uniqueValues_ ? &draw.keys : nullptr);
    std::size_t bytes = 0;
    for (std::size_t column = 0; column < columns_.Count(); ++column) {
        if (columns_.SourceOf(column) != TFieldSource::Record)
            continue;
        const TField field = columns_.FieldOf(column);
        room.value.clear();
        RecordValueOf(field)(record, room.value);
        std::string& rendered = room.rendered[column];
        rendered.clear();
        format_.RenderTo(rendered, room.value, column);
        bytes += rendered.size();
    }
    return bytes;
}

TPeopleValues::TPeopleValues(TSharedDatabase& database, TRecordPlan plan,
                             const std::string& databaseName)
    : plan_(std::move(plan)), format_(MakeValuesFormat(plan_.columns.size())),
      source_(database, plan_, *format_, databaseName) {}

void TPeopleValues::Make(TRecords& records, std::uint64_t first, std::uint64_t last) const {
    records.values.Clear();
    source_.Append(records.values, first, last);
    records.first = first;
    records.last = last;
    records.scattered.clear();
}

void TPeopleValues::MakeSome(TRecords& records, std::vector<std::uint64_t> wanted) const {
    records.values.Clear();
    source_.Append(records.values, wanted);
    records.first = records.last = 0;
    records.scattered = std::move(wanted);
}

std::string_view TPeopleValues::Value(TRecords& records, std::uint64_t record,
                                      std::size_t column) const {
    const std::size_t columns = plan_.columns.size();
    if (record >= records.first && record < records.last)
        return records.values.Value(static_cast<std::size_t>(record - records.first) * columns +
                                    column);
    const auto found = std::lower_bound(records.scattered.begin(), records.scattered.end(), record);
    if (found != records.scattered.end() && *found == record)
        return records.values.Value(
            static_cast<std::size_t>(found - records.scattered.begin()) * columns + column);
    if (records.aloneRecord != record) {
        records.alone.Clear();
        source_.Append(records.alone, record, record + 1);
        records.aloneRecord = record;
    }
    return records.alone.Value(column);
}

} // namespace tavrinel::engine
