#include "FieldValues.h"

#include "RecordKey.h"
#include "generation/Identity.h"
#include "generation/PhoneNumbers.h"

namespace tavrinel::engine {

namespace {

std::string TextOf(const QStringList& lines) {
    std::string text;
    for (const QString& line : lines)
        text += line.toStdString() + '\n';
    return text;
}

} // namespace

const std::string& TRecordDraws::UserName() {
    if (uniqueUserName_)
        return *uniqueUserName_;
    if (!userNameMade_) {
        Random random = RecordRandom(settings_.seed, TStream::Username, index_);
        userName_.clear();
        AppendEmailLocalPart(userName_, person_.givenAscii, person_.surnameAscii, random);
        userNameMade_ = true;
    }
    return userName_;
}

std::string_view TRecordDraws::Domain() const {
    Random random = RecordRandom(settings_.seed, TStream::Domain, index_);
    return ExampleDomain(random);
}

QDate TRecordDraws::BirthDate() {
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
        numbers_ = settings_.identityNumbers->Draw(
            {person_.isoCode, BirthDate(), person_.female, person_.givenAscii, person_.surnameAscii,
             person_.placeCode},
            settings_.seed, index_, settings_.nationalId, settings_.bankAccount);
    }
    return *numbers_;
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

} // namespace field_value

} // namespace tavrinel::engine
