/*
 * Builds a made-up bank account for a country from one of its bank codes, either drawn at random
 * or by serial. Each entry point looks for the country's IBAN layout first and then its domestic
 * form, and throws when neither exists. The bank code is checked against that layout's or form's
 * code shape before use. By serial, a TSerialValues sized by the learnt space feeds the builder,
 * and RequireSpent runs only after the number is complete.
 */
#include "BankAccounts.h"

#include "DomesticForms.h"
#include "Iban.h"
#include "store/Errors.h"

namespace tavrinel {

namespace {

using bank::TAccountText;
using bank::TDomesticForm;
using bank::TIbanLayout;
using bank::TSerialValues;

QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Returns the same reference it was given, so the check can sit inline in the calls below.
const std::string& CheckedCode(std::string_view countryIso, std::string_view shape,
                               const std::string& code) {
    if (!bank::FitsShape(code, shape))
        throw TavrinelError(QStringLiteral("The bank code \"%1\" does not fit the accounts of %2")
                                .arg(Text(code), Text(countryIso)));
    return code;
}

} // namespace

std::string IbanCheckDigits(std::string_view countryIso, std::string_view bban) {
    // The BBAN's remainder is carried on through the country code, then shifted two places for the
    // "00" check position. 98 less that gives 2 to 98, and 5 is written as "05".
    const int check = 98 - TimesHundredMod97(Mod97(Mod97(bban), countryIso));
    return {DigitChar(check / 10), DigitChar(check % 10)};
}

std::optional<std::string> WithNationalCheckDigits(std::string_view countryIso, std::string bban) {
    const TIbanLayout* layout = bank::FindIbanLayout(countryIso);
    // A layout without fillChecks keeps the BBAN as it is. A failing fill, where a mod 11 check
    // would need a 10, gives nothing.
    if (layout && layout->fillChecks && !layout->fillChecks(bban))
        return std::nullopt;
    return bban;
}

TBankAccount DrawBankAccount(std::string_view countryIso, const std::vector<std::string>& bankCodes,
                             Random& random) {
    if (bankCodes.empty())
        throw TavrinelError(QStringLiteral("No banks are known for %1").arg(Text(countryIso)));
    // The empty list was rejected above, so Below(size) always yields a valid index.
    const std::string& code = bankCodes[random.Below(bankCodes.size())];
    // IBAN layouts are consulted before domestic forms, so a country listed in both would get an
    // IBAN.
    if (const TIbanLayout* layout = bank::FindIbanLayout(countryIso))
        return {bank::DrawIban(*layout, CheckedCode(countryIso, layout->codeShape, code), random)
                    .Text(),
                "IBAN"};
    if (const TDomesticForm* form = bank::FindDomesticForm(countryIso))
        return {form->draw(CheckedCode(countryIso, form->codeShape, code), random).Text(),
                form->kind};
    throw TavrinelError(QStringLiteral("Bank accounts of %1 cannot be made").arg(Text(countryIso)));
}

std::uint64_t BankAccountSerials(std::string_view countryIso) {
    if (const TIbanLayout* layout = bank::FindIbanLayout(countryIso))
        return bank::IbanSpace(*layout).serials;
    if (const TDomesticForm* form = bank::FindDomesticForm(countryIso))
        return bank::DomesticSpace(*form).serials;
    // Zero serials tells callers that no account can be made by serial.
    return 0;
}

TBankAccount BankAccountOfSerial(std::string_view countryIso,
                                 const std::vector<std::string>& bankCodes, std::size_t bank,
                                 std::uint64_t serial, Random& random) {
    if (bankCodes.empty())
        throw TavrinelError(QStringLiteral("No banks are known for %1").arg(Text(countryIso)));
    // at() throws std::out_of_range for a bank index past the list, as the header promises.
    const std::string& code = bankCodes.at(bank);
    if (const TIbanLayout* layout = bank::FindIbanLayout(countryIso)) {
        const std::string& checked = CheckedCode(countryIso, layout->codeShape, code);
        // The serial is split into the values the builder asks for, within the bank code's learnt
        // space.
        TSerialValues values(serial, bank::IbanSpace(*layout), random);
        const TAccountText iban = bank::IbanOfSerial(*layout, checked, values);
        values.RequireSpent();
        return {iban.Text(), "IBAN"};
    }
    if (const TDomesticForm* form = bank::FindDomesticForm(countryIso)) {
        const std::string& checked = CheckedCode(countryIso, form->codeShape, code);
        TSerialValues values(serial, bank::DomesticSpace(*form), random);
        const TAccountText number = form->ofSerial(checked, values);
        values.RequireSpent();
        return {number.Text(), form->kind};
    }
    throw TavrinelError(QStringLiteral("Bank accounts of %1 cannot be made").arg(Text(countryIso)));
}

} // namespace tavrinel
