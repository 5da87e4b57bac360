#pragma once

#include "identity/CountryCodes.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinel {

class Random;

// Tables by country number the codes with CountryCodeIndex (CountryCodes.h).

struct TBankAccount {
    std::string number;    // printed form; an IBAN in its electronic form, without spaces
    std::string_view kind; // "IBAN", or the domestic kind: "ABA", "CPA", "BSB", "NZ", "UBC", "BCU"
};

// A made-up account at one of the country's banks (`bankCodes`, the RBank
// codes of `countryIso`), valid for the checks banks apply before they accept
// it: IBAN check digits, the country's own check digits and, elsewhere, the
// domestic form with its checks. Draws only from `random`. Domestic forms:
//   US "021000021 1234567890"  ABA routing number, account of 8 to 12 digits
//   CA "01234-003 1234567"     transit, institution, account
//   AU "062-000 12345678"      BSB, account of 6 to 9 digits
//   NZ "12-3140-0123456-00"    bank, branch, account, suffix
//   ZA "250655 1234567890"     universal branch code, account
//   UY "001 1234567890"        BCU institution code, account
// Throws TavrinelError for a country without banks, a country it has no form
// for, or a bank code that does not fit the country's accounts.
TBankAccount DrawBankAccount(std::string_view countryIso, const std::vector<std::string>& bankCodes,
                             Random& random);

// For runs whose accounts must all differ: how many distinct accounts each of
// the country's banks gives by serial; 0 for a country without a form. The
// same for every bank of a country; never above 10^12.
std::uint64_t BankAccountSerials(std::string_view countryIso);

// The account of serial `serial` (< BankAccountSerials) at bank
// `bankCodes[bank]`: valid under the same checks as DrawBankAccount's accounts
// and of the same form, with the same errors. Equal accounts mean equal bank
// codes and equal serials. Whatever the serial does not tell apart is drawn
// from `random`. US and AU accounts by serial take their length from the
// number, so that no two differ only in leading zeros. A serial or bank out of
// range throws std::out_of_range.
TBankAccount BankAccountOfSerial(std::string_view countryIso,
                                 const std::vector<std::string>& bankCodes, std::size_t bank,
                                 std::uint64_t serial, Random& random);

// ISO 7064 MOD 97-10 check digits ("02" to "98") of an IBAN with this country
// and basic bank account number.
std::string IbanCheckDigits(std::string_view countryIso, std::string_view bban);

// The BBAN with its national check digits recomputed, whatever stood in their
// place; unchanged for a country that defines none. Nothing when no check
// digit makes the number valid (Norway's and the Netherlands' mod 11).
std::optional<std::string> WithNationalCheckDigits(std::string_view countryIso, std::string bban);

} // namespace tavrinel
