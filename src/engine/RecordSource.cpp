#include "RecordSource.h"

#include "IdentityNumbers.h"
#include "RecordKey.h"
#include "RunError.h"
#include "generation/ContactSection.h"
#include "generation/NameSection.h"
#include "generation/OutputLines.h"
#include "generation/PhoneNumbers.h"
#include "generation/Transliteration.h"
#include "store/SQLConnection.h"

#include <QHash>
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace tavrinel::engine {

namespace {

// The facts kept after a name row's rendered values, and after an address row's.
enum TNameFact : std::size_t { GivenAscii, SurnameAscii, GenderWord, NameFactCount };
enum TAddressFact : std::size_t { IsoCode, PlaceCode, AddressFactCount };

// After this many tries a user name taken already gets a running number.
constexpr int UniqueTries = 64;

std::string TextOf(const QStringList& lines) {
    std::string text;
    for (const QString& line : lines)
        text += line.toStdString() + '\n';
    return text;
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

// The columns NameSelect adds for a name column from RRomanised.
struct TRomanisedColumns {
    const char* name;
    const char* ascii;
    const char* known;
};
constexpr TRomanisedColumns GivenNameRomanised{column::GivenName, "GivenNameAscii",
                                               "GivenNameKnown"};
constexpr TRomanisedColumns SurnameRomanised{column::Surname, "SurnameAscii", "SurnameKnown"};

// A name the builder did not see (the database was changed since) is
// romanised here, to the same text.
std::string RomanisedField(const TFieldReader& field, const TRomanisedColumns& columns,
                           bool joined) {
    if (joined && field(columns.known) == QLatin1String("1"))
        return field(columns.ascii).toStdString();
    return Romanised(field(columns.name));
}

// The database column a field is read from as it is; none for the fields
// made from several columns.
const char* StoredColumnOf(TField field) {
    switch (field) {
    case TField::Category:
        return column::Category;
    case TField::Gender:
        return column::Gender;
    case TField::GivenName:
        return column::GivenName;
    case TField::MiddleInitial:
        return column::MiddleInitial;
    case TField::Surname:
        return column::Surname;
    case TField::Street:
        return column::Street;
    case TField::City:
        return column::City;
    case TField::State:
        return column::State;
    case TField::Postcode:
        return column::Postcode;
    case TField::Country:
        return column::Country;
    case TField::Telephone:
        return column::Telephone;
    default:
        return nullptr;
    }
}

bool IsIdentityNumber(TField field) {
    return field == TField::NationalId || field == TField::NationalIdKind ||
           field == TField::BankAccount || field == TField::BankAccountKind;
}

} // namespace

TRecordSource::TRecordSource(TSharedDatabase& database, const TRecordPlan& plan,
                             const TFormat& format, const std::string& databaseName)
    : plan_(plan), format_(format), birthDates_(plan.ages, plan.asOf) {
    PlanColumns();
    derived_ = FindDerivedTables(database);
    LoadNames(database, databaseName);
    if (needsAddress_)
        LoadAddresses(database, databaseName);
    if (plan_.unique)
        IndexNameLines(database);
    if (plan_.unique && wantsUserName_)
        MakeUniqueUserNames();
}

TRecordSource::~TRecordSource() = default;

bool TRecordSource::Wants(TField field) const {
    return std::any_of(plan_.columns.begin(), plan_.columns.end(),
                       [field](const TColumn& column) { return column.field == field; });
}

// Neighbouring columns from the same row form one run of bytes, rendered
// once with the row; the record's own fields are pieces of their own.
void TRecordSource::PlanColumns() {
    for (std::size_t column = 0; column < plan_.columns.size(); ++column) {
        const TField field = plan_.columns[column].field;
        prefixes_.push_back(format_.Prefix(column));
        suffixes_.push_back(format_.Suffix(column));
        const TFieldSource source = InfoOf(field).source;
        if (source == TFieldSource::Record) {
            pieces_.push_back({source, recordFields_.size()});
            recordFields_.push_back(field);
            recordColumns_.push_back(column);
            continue;
        }
        TRowColumns& row = source == TFieldSource::NameRow ? nameColumns_ : addressColumns_;
        if (pieces_.empty() || pieces_.back().source != source)
            pieces_.push_back({source, row.runs++});
        row.fields.push_back(field);
        row.columns.push_back(column);
        row.runOf.push_back(row.runs - 1);
    }
    needsNameFacts_ = !recordFields_.empty();
    wantsUserName_ = Wants(TField::Email) || Wants(TField::Username);
    wantsNationalId_ = Wants(TField::NationalId) || Wants(TField::NationalIdKind);
    wantsBankAccount_ = Wants(TField::BankAccount) || Wants(TField::BankAccountKind);
    // The identity numbers and bank accounts are the address's country's.
    needsAddress_ = !addressColumns_.fields.empty() ||
                    std::any_of(recordFields_.begin(), recordFields_.end(),
                                [](TField field) { return IsIdentityNumber(field); });
}

void TRecordSource::LoadNames(TSharedDatabase& database, const std::string& databaseName) {
    const TSelection& selection = plan_.selection;
    const QString table = QStringLiteral("RNames");
    TRowIds rowIds =
        ReadRowIds(database, {table, QLatin1Char(' ') + NameRowsWhere(selection),
                              derived_.nameRuns ? QStringLiteral("RNameRuns") : QString()});
    romanisedJoined_ = needsNameFacts_ && derived_.romanised;
    names_.emplace(database, table, std::move(rowIds), NameSelect(),
                   [this](const TFieldReader& field) { return RenderName(field); });
    if (selection.categoryMode == TCategoryMode::Specific) {
        // Every chosen category must have rows of the chosen gender.
        const std::lock_guard lock(database.lock);
        for (const QString& caption : selection.categories) {
            TSelection one = selection;
            one.categories = QStringList{caption};
            const TDataSet found =
                database.connection.Execute(QStringLiteral("SELECT 1 AS Found FROM RNames ") +
                                            NameRowsWhere(one) + QStringLiteral(" LIMIT 1"));
            if (!found.IsEmpty())
                continue;
            const std::string gender = selection.gender == TGender::Male     ? " male"
                                       : selection.gender == TGender::Female ? " female"
                                                                             : "";
            throw TRunError("the database " + databaseName + " holds no" + gender +
                            " names of the category \"" + caption.toStdString() + "\"");
        }
    }
    if (names_->Count() == 0)
        throw TRunError("the database " + databaseName + " holds no names matching these choices");
}

void TRecordSource::LoadAddresses(TSharedDatabase& database, const std::string& databaseName) {
    const TSelection& selection = plan_.selection;
    const bool needsCountryCode = Wants(TField::PhoneE164) || Wants(TField::CountryCode) ||
                                  std::any_of(recordFields_.begin(), recordFields_.end(),
                                              [](TField field) { return IsIdentityNumber(field); });
    if (needsCountryCode) {
        const std::lock_guard lock(database.lock);
        TDataSet rows =
            database.connection.Execute(QStringLiteral("SELECT Country, IsoCode FROM RCountry"));
        for (bool more = !rows.IsEmpty(); more; more = rows.Next())
            countryCodes_.insert(
                rows.FieldByName(QStringLiteral("Country")).AsString(),
                rows.FieldByName(QStringLiteral("IsoCode")).AsString().toStdString());
    }
    if (std::any_of(recordFields_.begin(), recordFields_.end(),
                    [](TField field) { return IsIdentityNumber(field); }))
        identityNumbers_ = std::make_unique<TIdentityNumbers>(database, plan_.syntheticIds);
    const QString table = QStringLiteral("RAddress");
    TRowIds rowIds =
        ReadRowIds(database, {table, AddressRowsWhere(selection),
                              derived_.addressRuns ? QStringLiteral("RAddressRuns") : QString()});
    e164Joined_ = Wants(TField::PhoneE164) && derived_.telephones;
    addresses_.emplace(database, table, std::move(rowIds), AddressSelect(),
                       [this](const TFieldReader& field) { return RenderAddress(field); });
    if (addresses_->Count() == 0) {
        const std::string where =
            selection.countryIndex == 0 ? "" : " in " + selection.country.toStdString();
        throw TRunError("the database " + databaseName + " holds no addresses" + where);
    }
}

// With the builder's romanised names at hand, a run that writes e-mail
// addresses or user names never loads ICU.
QString TRecordSource::NameSelect() const {
    if (!romanisedJoined_)
        return QStringLiteral("SELECT RNames.rowid AS RowId, RNames.* FROM RNames");
    return QStringLiteral("SELECT RNames.rowid AS RowId, RNames.*, "
                          "g.Ascii AS GivenNameAscii, g.Name IS NOT NULL AS GivenNameKnown, "
                          "s.Ascii AS SurnameAscii, s.Name IS NOT NULL AS SurnameKnown FROM RNames "
                          "LEFT JOIN RRomanised g ON g.Name = RNames.GivenName "
                          "LEFT JOIN RRomanised s ON s.Name = RNames.Surname");
}

// Likewise libphonenumber for the E.164 numbers.
QString TRecordSource::AddressSelect() const {
    if (!e164Joined_)
        return QStringLiteral("SELECT RAddress.rowid AS RowId, RAddress.* FROM RAddress");
    return QStringLiteral("SELECT RAddress.rowid AS RowId, RAddress.*, t.E164 AS E164, "
                          "t.E164 IS NOT NULL AS E164Known FROM RAddress "
                          "LEFT JOIN RTelephone t ON t.Country = RAddress.Country "
                          "AND t.Telephone = RAddress.Telephone");
}

std::string TRecordSource::E164Field(const TFieldReader& field, const std::string& isoCode) const {
    if (e164Joined_ && field("E164Known") == QLatin1String("1"))
        return field("E164").toStdString();
    return ToE164(field(column::Telephone).toStdString(), isoCode);
}

std::vector<std::string> TRecordSource::JoinRuns(const TRowColumns& row,
                                                 const std::vector<std::string>& rendered) const {
    std::vector<std::string> runs(row.runs);
    for (std::size_t i = 0; i < rendered.size(); ++i) {
        const std::size_t column = row.columns[i];
        runs[row.runOf[i]] += prefixes_[column] + rendered[i] + suffixes_[column];
    }
    return runs;
}

std::string TRecordSource::RenderName(const TFieldReader& field) const {
    const TSelection& selection = plan_.selection;
    std::vector<std::string> values;
    for (const TField name : nameColumns_.fields) {
        if (const char* stored = StoredColumnOf(name)) {
            values.push_back(format_.Render(field(stored).toStdString(), InfoOf(name).type));
        } else if (name == TField::Name) {
            values.push_back(format_.Render(NameLine(selection.nameFormat, field).toStdString(),
                                            InfoOf(name).type));
        } else {
            TStrings lines;
            AppendNameLines(selection.nameFormat, field, lines);
            values.push_back(TextOf(lines.Lines()));
        }
    }
    values = JoinRuns(nameColumns_, values);
    if (needsNameFacts_) {
        values.push_back(RomanisedField(field, GivenNameRomanised, romanisedJoined_));
        values.push_back(RomanisedField(field, SurnameRomanised, romanisedJoined_));
        values.push_back(field(column::Gender).toStdString());
    }
    return PackValues(values);
}

std::string TRecordSource::RenderAddress(const TFieldReader& field) const {
    const TSelection& selection = plan_.selection;
    std::vector<std::string> values;
    std::string isoCode;
    if (!countryCodes_.isEmpty())
        isoCode = countryCodes_.value(field(column::Country));
    for (const TField address : addressColumns_.fields) {
        if (const char* stored = StoredColumnOf(address)) {
            values.push_back(format_.Render(field(stored).toStdString(), InfoOf(address).type));
        } else if (address == TField::PhoneE164) {
            values.push_back(format_.Render(E164Field(field, isoCode), InfoOf(address).type));
        } else if (address == TField::CountryCode) {
            values.push_back(format_.Render(isoCode, InfoOf(address).type));
        } else {
            TStrings lines;
            if (WantsAddress(selection.informationKind))
                AppendAddressLines(field, selection.countryIndex == 0, lines);
            if (WantsTelephone(selection.informationKind))
                AppendTelephoneLines(field, lines);
            values.push_back(TextOf(lines.Lines()));
        }
    }
    values = JoinRuns(addressColumns_, values);
    if (identityNumbers_) {
        values.push_back(isoCode);
        values.push_back(identityNumbers_->PlaceCode(field(column::Country), field(column::City),
                                                     field(column::Postcode)));
    }
    return PackValues(values);
}

void TRecordSource::IndexNameLines(TSharedDatabase& database) {
    // Lines are numbered in the order their first row comes, so the same
    // database gives the same numbering.
    QHash<QString, std::uint32_t> lineIds;
    std::vector<std::uint32_t> lineOfRow;
    {
        const std::lock_guard lock(database.lock);
        TDataSet rows = database.connection.Execute(QStringLiteral("SELECT * FROM RNames ") +
                                                    NameRowsWhere(plan_.selection) +
                                                    QStringLiteral(" ORDER BY rowid"));
        const TFieldReader field = FieldsOf(rows);
        for (bool more = !rows.IsEmpty(); more; more = rows.Next()) {
            const QString line = NameLine(plan_.selection.nameFormat, field);
            auto known = lineIds.constFind(line);
            if (known == lineIds.constEnd())
                known = lineIds.insert(line, static_cast<std::uint32_t>(lineIds.size()));
            lineOfRow.push_back(*known);
        }
    }
    const auto lines = static_cast<std::uint64_t>(lineIds.size());
    if (lines < plan_.count) {
        throw TRunError("only " + std::to_string(lines) +
                        " distinct names match these choices, fewer than the " +
                        std::to_string(plan_.count) + " asked for with --unique");
    }
    lineStart_.assign(lines + 1, 0);
    for (const std::uint32_t line : lineOfRow)
        ++lineStart_[line + 1];
    for (std::size_t line = 0; line < lines; ++line)
        lineStart_[line + 1] += lineStart_[line];
    lineRows_.resize(lineOfRow.size());
    std::vector<std::uint32_t> filled(lineStart_.begin(), lineStart_.end() - 1);
    for (std::uint32_t row = 0; row < lineOfRow.size(); ++row)
        lineRows_[filled[lineOfRow[row]]++] = row;
    uniqueOrder_.emplace(lines, plan_.seed);
}

// With --unique, user names belong to the name lines rather than to the
// records: each line's is drawn from its own key, and clashes are settled
// once, over all lines in their order, so that record i's user name stays
// a function of the seed and i.
void TRecordSource::MakeUniqueUserNames() {
    const std::size_t lines = lineStart_.size() - 1;
    std::vector<std::uint32_t> rows(lines);
    for (std::uint32_t line = 0; line < lines; ++line)
        rows[line] = RowOfLine(line);
    names_->Load(rows);
    std::unordered_set<std::string> taken;
    uniqueUserNames_.resize(lines);
    const std::size_t facts = nameColumns_.runs;
    for (std::uint32_t line = 0; line < lines; ++line) {
        const TPackedValues row = names_->Row(rows[line]);
        Random random = RecordRandom(plan_.seed, TStream::Username, line);
        const std::string_view given = row[facts + GivenAscii];
        const std::string_view surname = row[facts + SurnameAscii];
        std::string name = EmailLocalPart(given, surname, random);
        for (int tries = 1; !taken.insert(name).second; ++tries) {
            name = EmailLocalPart(given, surname, random);
            if (tries >= UniqueTries)
                name += std::to_string(tries);
        }
        uniqueUserNames_[line] = std::move(name);
    }
}

// The line's own key picks which of its rows shows it.
std::uint32_t TRecordSource::RowOfLine(std::uint32_t line) const {
    const std::uint32_t first = lineStart_[line];
    const std::uint32_t rows = lineStart_[line + 1] - first;
    return lineRows_[first + RecordRandom(plan_.seed, TStream::LineRow, line).Below(rows)];
}

TRecordSource::TDraw TRecordSource::Draw(std::uint64_t index) const {
    TDraw draw;
    if (uniqueOrder_) {
        draw.line = static_cast<std::uint32_t>(uniqueOrder_->At(index));
        draw.name = RowOfLine(draw.line);
    } else {
        draw.name = static_cast<std::uint32_t>(
            RecordRandom(plan_.seed, TStream::NameRow, index).Below(names_->Count()));
    }
    if (addresses_)
        draw.address = static_cast<std::uint32_t>(
            RecordRandom(plan_.seed, TStream::AddressRow, index).Below(addresses_->Count()));
    return draw;
}

std::string TRecordSource::UserName(std::uint64_t index, const TDraw& draw) const {
    if (!uniqueUserNames_.empty())
        return uniqueUserNames_[draw.line];
    const TPackedValues row = names_->Row(draw.name);
    Random random = RecordRandom(plan_.seed, TStream::Username, index);
    return EmailLocalPart(row[nameColumns_.runs + GivenAscii],
                          row[nameColumns_.runs + SurnameAscii], random);
}

void TRecordSource::MakeRecordFields(std::uint64_t index, const TDraw& draw,
                                     std::vector<std::string>& values) const {
    std::string userName;
    if (wantsUserName_)
        userName = UserName(index, draw);
    std::optional<QDate> birth;
    const auto birthDate = [&] {
        if (!birth) {
            Random random = RecordRandom(plan_.seed, TStream::Birthdate, index);
            birth = birthDates_.Draw(random);
        }
        return *birth;
    };
    std::optional<TIdentityNumbers::TNumbers> numbers;
    const auto identityNumbers = [&]() -> const TIdentityNumbers::TNumbers& {
        if (!numbers) {
            const TPackedValues name = names_->Row(draw.name);
            const TPackedValues address = addresses_->Row(draw.address);
            const std::size_t nameFacts = nameColumns_.runs;
            const std::size_t addressFacts = addressColumns_.runs;
            numbers = identityNumbers_->Draw(
                {address[addressFacts + IsoCode], birthDate(),
                 name[nameFacts + GenderWord] == "female", name[nameFacts + GivenAscii],
                 name[nameFacts + SurnameAscii], address[addressFacts + PlaceCode]},
                plan_.seed, index, wantsNationalId_, wantsBankAccount_);
        }
        return *numbers;
    };
    for (std::size_t i = 0; i < recordFields_.size(); ++i) {
        const TField field = recordFields_[i];
        std::string value;
        switch (field) {
        case TField::Email: {
            Random random = RecordRandom(plan_.seed, TStream::Domain, index);
            value = userName + '@' + std::string(ExampleDomain(random));
            break;
        }
        case TField::Username:
            value = userName;
            break;
        case TField::Birthdate:
            value = IsoDate(birthDate());
            break;
        case TField::Age:
            value = std::to_string(AgeOn(birthDate(), plan_.asOf));
            break;
        case TField::NationalId:
            value = identityNumbers().nationalId;
            break;
        case TField::NationalIdKind:
            value = identityNumbers().nationalIdKind;
            break;
        case TField::BankAccount:
            value = identityNumbers().bankAccount;
            break;
        case TField::BankAccountKind:
            value = identityNumbers().bankAccountKind;
            break;
        default:
            break;
        }
        const std::size_t column = recordColumns_[i];
        values[i] =
            prefixes_[column] + format_.Render(value, InfoOf(field).type) + suffixes_[column];
    }
}

void TRecordSource::Append(std::string& out, std::uint64_t first, std::uint64_t last) const {
    std::vector<TDraw> draws;
    draws.reserve(last - first);
    std::vector<std::uint32_t> nameRows;
    std::vector<std::uint32_t> addressRows;
    for (std::uint64_t index = first; index < last; ++index) {
        draws.push_back(Draw(index));
        nameRows.push_back(draws.back().name);
        if (addresses_)
            addressRows.push_back(draws.back().address);
    }
    names_->Load(std::move(nameRows));
    if (addresses_)
        addresses_->Load(std::move(addressRows));

    std::vector<std::string> recordValues(recordFields_.size());
    for (std::uint64_t index = first; index < last; ++index) {
        const TDraw& draw = draws[index - first];
        MakeRecordFields(index, draw, recordValues);
        const TPackedValues name = names_->Row(draw.name);
        // No address row: the pieces never name one.
        const TPackedValues address = addresses_ ? addresses_->Row(draw.address) : name;
        format_.OpenRecord(out, index);
        for (const TPiece& piece : pieces_) {
            out += piece.source == TFieldSource::NameRow      ? name[piece.index]
                   : piece.source == TFieldSource::AddressRow ? address[piece.index]
                                                              : recordValues[piece.index];
        }
        format_.CloseRecord(out, index);
    }
}

} // namespace tavrinel::engine
