#include "Fields.h"

#include <array>

namespace tavrinel::engine {

namespace {

using enum TValueType;
using enum TFieldSource;

constexpr std::array<TFieldInfo, FieldCount> Infos = {{
    {"category", "Category", Text, NameRow},
    {"gender", "Gender", Text, NameRow},
    {"given_name", "Given name", Text, NameRow},
    {"middle_initial", "Middle initial", Text, NameRow},
    {"surname", "Surname", Text, NameRow},
    {"name", "Name", Text, NameRow},
    {"street", "Street", Text, AddressRow},
    {"city", "City", Text, AddressRow},
    {"state", "State", Text, AddressRow},
    {"postcode", "Postcode", Text, AddressRow},
    {"country", "Country", Text, AddressRow},
    {"telephone", "Telephone", Text, AddressRow},
    {"email", "E-mail", Text, Record},
    {"username", "User name", Text, Record},
    {"birthdate", "Date of birth", Date, Record},
    {"age", "Age", Integer, Record},
    {"phone_e164", "Phone (international)", Text, AddressRow},
    {"country_code", "Country code", Text, AddressRow},
    {"national_id", "National ID", Text, Record},
    {"national_id_kind", "National ID kind", Text, Record},
    {"bank_account", "Bank account", Text, Record},
    {"bank_account_kind", "Bank account kind", Text, Record},
    {"name_block", "", Text, NameRow},
    {"contact_block", "", Text, AddressRow},
}};

} // namespace

const TFieldInfo& InfoOf(TField field) {
    return Infos[static_cast<std::size_t>(field)];
}

const std::vector<TField>& NameableFields() {
    static const std::vector<TField> fields = [] {
        std::vector<TField> all;
        for (std::size_t i = 0; i < std::size_t(TField::NameBlock); ++i)
            all.push_back(static_cast<TField>(i));
        return all;
    }();
    return fields;
}

std::optional<TField> FieldNamed(std::string_view key) {
    for (const TField field : NameableFields()) {
        if (InfoOf(field).key == key)
            return field;
    }
    return std::nullopt;
}

} // namespace tavrinel::engine
