#include "IdentityPart.h"

#include "RecordFormat.h"

#include <QString>

namespace tavrinel::cli {

namespace {

struct TFieldNames {
    const char* key;   // in CSV headers and JSON objects
    const char* label; // in text output
};

constexpr TFieldNames FieldNames[IdentityFieldCount] = {{"email", "E-mail"},
                                                        {"username", "User name"},
                                                        {"birthdate", "Date of birth"},
                                                        {"age", "Age"},
                                                        {"phone_e164", "Phone (international)"},
                                                        {"country_code", "Country code"}};

// Each field in the order it is written.
constexpr TIdentityField Fields[IdentityFieldCount] = {
    TIdentityField::Email, TIdentityField::Username,  TIdentityField::Birthdate,
    TIdentityField::Age,   TIdentityField::PhoneE164, TIdentityField::CountryCode};

// After this many tries a user name taken already gets a running number.
constexpr int UniqueTries = 64;

} // namespace

TIdentityPart::TIdentityPart(const TIdentityOptions& options, TOutputFormat format,
                             std::uint64_t seed, bool unique)
    : options_(options), format_(format), random_(seed ^ 0x6964656e74697479ULL),
      birthDates_(options.ages, options.asOf), unique_(unique) {}

std::vector<std::string> TIdentityPart::HeaderNames() const {
    std::vector<std::string> names;
    for (const TIdentityField field : Fields) {
        if (options_.Wants(field))
            names.push_back(FieldNames[static_cast<std::size_t>(field)].key);
    }
    return names;
}

std::string TIdentityPart::Rendered(const std::string& value) const {
    const QString text = QString::fromStdString(value);
    switch (format_) {
    case TOutputFormat::Csv:
        return CsvField(text);
    case TOutputFormat::Json:
    case TOutputFormat::JsonLines:
        return JsonString(text);
    case TOutputFormat::Text:
        break;
    }
    // A value must not break its line of text output.
    return value.substr(0, value.find_first_of("\r\n"));
}

std::string TIdentityPart::UserName(const TNameIdentity& name) {
    std::string userName = EmailLocalPart(name.given, name.surname, random_);
    if (!unique_)
        return userName;
    for (int tries = 1; !userNames_.insert(userName).second; ++tries) {
        userName = tries < UniqueTries
                       ? EmailLocalPart(name.given, name.surname, random_)
                       : EmailLocalPart(name.given, name.surname, random_) + std::to_string(tries);
    }
    return userName;
}

void TIdentityPart::Append(std::string& out, const TNameIdentity& name,
                           const TAddressIdentity* address) {
    if (format_ == TOutputFormat::Text)
        out += '\n';
    std::string userName;
    if (options_.NeedsName())
        userName = UserName(name);
    if (options_.Wants(TIdentityField::Email))
        AppendField(out, TIdentityField::Email,
                    userName + '@' + std::string(ExampleDomain(random_)));
    if (options_.Wants(TIdentityField::Username))
        AppendField(out, TIdentityField::Username, userName);
    if (options_.Wants(TIdentityField::Birthdate) || options_.Wants(TIdentityField::Age)) {
        const QDate birth = birthDates_.Draw(random_);
        if (options_.Wants(TIdentityField::Birthdate))
            AppendField(out, TIdentityField::Birthdate, IsoDate(birth));
        if (options_.Wants(TIdentityField::Age))
            AppendField(out, TIdentityField::Age, std::to_string(AgeOn(birth, birthDates_.AsOf())));
    }
    if (options_.Wants(TIdentityField::PhoneE164))
        AppendField(out, TIdentityField::PhoneE164, address->phoneE164);
    if (options_.Wants(TIdentityField::CountryCode))
        AppendField(out, TIdentityField::CountryCode, address->countryCode);
}

// Values made here hold only letters, digits and ".@_+-", which no format
// needs to escape; the ones from the database come rendered.
void TIdentityPart::AppendField(std::string& out, TIdentityField field,
                                const std::string& value) const {
    const TFieldNames& names = FieldNames[static_cast<std::size_t>(field)];
    const bool rendered =
        field == TIdentityField::PhoneE164 || field == TIdentityField::CountryCode;
    switch (format_) {
    case TOutputFormat::Text:
        out.append(names.label).append(": ").append(value).append("\n");
        return;
    case TOutputFormat::Csv:
        out.append(",").append(value);
        return;
    case TOutputFormat::Json:
    case TOutputFormat::JsonLines:
        break;
    }
    out.append(",\"").append(names.key).append("\":");
    if (rendered)
        out.append(value);
    else
        out.append("\"").append(value).append("\"");
}

} // namespace tavrinel::cli
