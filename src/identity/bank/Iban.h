#pragma once

// IBANs: each country's BBAN layout from the IBAN registry, its national
// check digits (NationalChecks.h) and the IBAN's own.

#include "AccountText.h"

namespace tavrinel::bank {

struct TIbanLayout {
    std::string_view country;
    std::string_view codeShape; // 'n' a digit, 'a' a capital letter
    // 'B' the bank code (once more where it recurs), 'n' a drawn digit, 'k' a national check digit,
    // 'K' a drawn kennitala; anything else stands as written.
    std::string_view bban;
    bool (*fillChecks)(TDigits bban) = nullptr;
    // Where fillChecks can fail: the BBAN's last free digit, the last value
    // the layout asks for, weighing 2 in the check; accounts by serial choose
    // it so that the check can be made.
    int choiceDigit = -1;
};

// Nothing for a country whose accounts are not IBANs.
const TIbanLayout* FindIbanLayout(std::string_view countryIso);

// How many accounts a bank's code gives by serial, learnt once.
const TSerialSpace& IbanSpace(const TIbanLayout& layout);

// `code` fits the layout's codeShape.
TAccountText DrawIban(const TIbanLayout& layout, std::string_view code, Random& random);
TAccountText IbanOfSerial(const TIbanLayout& layout, std::string_view code, TSerialValues& values);

} // namespace tavrinel::bank
