/*
 * Supplies the code behind each field: functions that render a value from a database row, and
 * TRecordDraws, which lazily draws a record's own values from randoms keyed by seed, stream and
 * record index. TRecordDraws caches the user name, birth date, identity numbers and national-id
 * key it makes, so fields that share them agree within a record. The Code table gives each TField
 * its row or record function, a compile-time check holds it to the field table, and CodeOf looks
 * fields up by enum value.
 */
#include "FieldValues.h"

#include "engine/model/Calendar.h"
#include "engine/model/FieldTable.h"
#include "engine/model/RecordKey.h"
#include "identity/Identity.h"
#include "identity/PhoneNumbers.h"

#include <array>

namespace tavrinel::engine {

namespace {

// Every line ends with a newline, the last one too: {"a", "b"} gives "a\nb\n", and an empty list
// gives an empty string.
std::string TextOf(const QStringList& lines) {
    std::string text;
    for (const QString& line : lines)
        text += line.toStdString() + '\n';
    return text;
}

} // namespace

const std::string& TRecordDraws::UserName() {
    // A user name supplied by the caller takes precedence over any drawn one and is never copied
    // into the room.
    if (uniqueUserName_)
        return *uniqueUserName_;
    if (!userNameMade_) {
        Random random = RecordRandom(settings_.seed, TStream::Username, index_);
        // The room belongs to the caller and is shared from record to record, so it still holds
        // the previous record's name until it is cleared here.
        userName_.clear();
        if (settings_.uniqueUsers)
            AppendNumberedEmailLocalPart(userName_, person_.givenAscii, person_.surnameAscii,
                                         random, settings_.unique->UserNumber(index_));
        else
            AppendEmailLocalPart(userName_, person_.givenAscii, person_.surnameAscii, random);
        userNameMade_ = true;
    }
    return userName_;
}

std::string_view TRecordDraws::Domain() const {
    // Not cached: each call rebuilds its random from the seed, the domain stream and the record
    // index.
    Random random = RecordRandom(settings_.seed, TStream::Domain, index_);
    return ExampleDomain(random);
}

const TUniqueValues::TNationalIdKey& TRecordDraws::NationalIdKey() {
    // Callers reach this only with uniqueNationalIds set; it dereferences keys_ and
    // settings_.unique, which must then be non-null.
    if (!nationalIdKey_)
        nationalIdKey_ = settings_.unique->NationalIdKey(*keys_, index_);
    return *nationalIdKey_;
}

QDate TRecordDraws::BirthDate() {
    if (!birthDate_ && settings_.uniqueNationalIds) {
        // The number tells the birth date, not the other way round.
        if (const std::optional<QDate>& date = NationalIdKey().birthDate)
            birthDate_ = *date;
    }
    // A key without a birth date, or a run without unique national ids, falls back to a draw from
    // the record's own birth-date stream.
    if (!birthDate_) {
        Random random = RecordRandom(settings_.seed, TStream::Birthdate, index_);
        birthDate_ = settings_.birthDates->Draw(random);
    }
    return *birthDate_;
}

int TRecordDraws::Age() {
    return AgeOn(BirthDate(), settings_.asOf);
}

const TIdentityNumbers::TNumbers& TRecordDraws::Numbers() {
    if (!numbers_) {
        TIdentityNumbers::TSerials serials;
        // A serial is passed only when the run makes unique values of that kind, writes that
        // number, and the key is numbered; otherwise Draw picks the number at random.
        if (settings_.uniqueNationalIds && settings_.nationalId && NationalIdKey().numbered)
            serials.nationalId = NationalIdKey().serial;
        if (settings_.uniqueBankAccounts && settings_.bankAccount) {
            if (const TUniqueValues::TBankKey bank = settings_.unique->BankKey(*keys_);
                bank.numbered)
                serials.bankAccount.emplace(bank.bank, bank.serial);
        }
        // BirthDate is read here, so the national id and the birthdate field come from the same
        // date.
        numbers_ = settings_.identityNumbers->Draw(
            {person_.isoCode, BirthDate(), person_.female, person_.givenAscii, person_.surnameAscii,
             person_.placeCode},
            settings_.seed, index_, settings_.nationalId, settings_.bankAccount, serials);
    }
    return *numbers_;
}

void TRecordDraws::UniquePhone(std::string_view stored, std::string& out) const {
    settings_.unique->Phone(*keys_, stored, out);
}

namespace field_value {

std::string NameLine(const TRowContext& row) {
    return tavrinel::NameLine(row.nameFormat, row.field).toStdString();
}

std::string NameBlock(const TRowContext& row) {
    return TextOf(NameLines(row.nameFormat, row.field));
}

std::string AddressBlock(const TRowContext& row) {
    return TextOf(AddressLines(row.field, row.countryLine));
}

std::string TelephoneBlock(const TRowContext& row) {
    return TextOf(TelephoneLines(row.field));
}

// A number the builder did not see (the database was changed since) is
// checked by libphonenumber here, to the same text.
std::string PhoneE164(const TRowContext& row) {
    // When e164Joined is false the E164 columns are never read, and a stored number not marked
    // known goes through ToE164 with the row's country.
    if (row.e164Joined && row.field("E164Known") == QLatin1String("1"))
        return row.field("E164").toStdString();
    return ToE164(row.field(column::Telephone).toStdString(), std::string(row.isoCode));
}

std::string CountryCode(const TRowContext& row) {
    return std::string(row.isoCode);
}

void Email(TRecordDraws& record, std::string& out) {
    out.append(record.UserName()).append(1, '@').append(record.Domain());
}

void Username(TRecordDraws& record, std::string& out) {
    out += record.UserName();
}

void Birthdate(TRecordDraws& record, std::string& out) {
    out += IsoDate(record.BirthDate());
}

void Age(TRecordDraws& record, std::string& out) {
    out += std::to_string(record.Age());
}

void NationalId(TRecordDraws& record, std::string& out) {
    out += record.Numbers().nationalId;
}

void NationalIdKind(TRecordDraws& record, std::string& out) {
    out += record.Numbers().nationalIdKind;
}

void BankAccount(TRecordDraws& record, std::string& out) {
    out += record.Numbers().bankAccount;
}

void BankAccountKind(TRecordDraws& record, std::string& out) {
    out += record.Numbers().bankAccountKind;
}

void UniqueTelephone(TRecordDraws& record, std::string& out) {
    record.UniquePhone(record.Person().telephone, out);
}

void UniquePhoneE164(TRecordDraws& record, std::string& out) {
    record.UniquePhone(record.Person().phoneE164, out);
}

// The block's number is its last digits; the label before it keeps its own.
void UniqueTelephoneBlock(TRecordDraws& record, std::string& out) {
    record.UniquePhone(record.Person().telephoneBlock, out);
}

} // namespace field_value

namespace {

namespace value = field_value;

// In the order of TField, as the field table (engine/model/FieldTable.h).
constexpr std::array<TFieldCode, FieldCount> Code = {{
    {TField::Category},
    {TField::Gender},
    {TField::GivenName},
    {TField::MiddleInitial},
    {TField::Surname},
    {TField::Name, value::NameLine},
    {TField::Street},
    {TField::City},
    {TField::State},
    {TField::Postcode},
    {TField::Country},
    {TField::Telephone},
    {TField::Email, nullptr, value::Email},
    {TField::Username, nullptr, value::Username},
    {TField::Birthdate, nullptr, value::Birthdate},
    {TField::Age, nullptr, value::Age},
    {TField::PhoneE164, value::PhoneE164},
    {TField::CountryCode, value::CountryCode},
    {TField::NationalId, nullptr, value::NationalId},
    {TField::NationalIdKind, nullptr, value::NationalIdKind},
    {TField::BankAccount, nullptr, value::BankAccount},
    {TField::BankAccountKind, nullptr, value::BankAccountKind},
    {TField::NameBlock, value::NameBlock},
    {TField::AddressBlock, value::AddressBlock},
    {TField::TelephoneBlock, value::TelephoneBlock},
}};

// Each field has its row here, in order, with code exactly where the field
// table says its value is made rather than read.
constexpr bool EveryFieldHasItsCode() {
    for (std::size_t i = 0; i < Code.size(); ++i) {
        const TFieldCode& code = Code[i];
        const TValueOrigin origin = FieldTable[i].origin;
        // An entry fails if it sits at another field's index, carries row code where the field
        // table's origin is not FromRow, carries record code where it is not FromRecord, or lacks
        // the code its origin needs.
        if (code.field != static_cast<TField>(i) ||
            (code.fromRow != nullptr) != (origin == TValueOrigin::FromRow) ||
            (code.fromRecord != nullptr) != (origin == TValueOrigin::FromRecord))
            return false;
    }
    return true;
}
// Checked at compile time, so a Code table out of step with TField or with the field table fails
// the build.
static_assert(EveryFieldHasItsCode(), "every field needs its code, in the order of TField");

} // namespace

const TFieldCode& CodeOf(TField field) {
    // Indexes by the enum's value, which the static_assert ties to each entry's field; the field
    // must be below FieldCount.
    return Code[static_cast<std::size_t>(field)];
}

} // namespace tavrinel::engine
