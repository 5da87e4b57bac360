#pragma once

// The domestic account forms of the countries whose accounts are not IBANs.

#include "AccountText.h"

namespace tavrinel::bank {

struct TDomesticForm {
    std::string_view country;
    std::string_view kind;
    std::string_view codeShape;
    TAccountText (*draw)(std::string_view code, Random& random);
    // The account by serial, and the same form giving zeros to learn its space.
    TAccountText (*ofSerial)(std::string_view code, TSerialValues& values);
    TAccountText (*measure)(std::string_view code, TValueBounds& values);
};

// Nothing for a country without a domestic form.
const TDomesticForm* FindDomesticForm(std::string_view countryIso);

// How many accounts a bank's code gives by serial, learnt once.
const TSerialSpace& DomesticSpace(const TDomesticForm& form);

} // namespace tavrinel::bank
