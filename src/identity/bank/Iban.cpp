#include "Iban.h"

#include "NationalChecks.h"
#include "identity/CountryCodes.h"

namespace tavrinel::bank {

namespace {

// The BBAN structures of the IBAN registry.
constexpr std::array<TIbanLayout, 24> IbanLayouts = {{
    {"AT", "nnnnn", "BBBBBnnnnnnnnnnn"},
    {"BE", "nnn", "BBBnnnnnnnkk", FillBelgium},
    // Account type C (current) of the first holder.
    {"BR", "nnnnnnnn", "BBBBBBBBnnnnnnnnnnnnnnnC1"},
    {"CH", "nnnnn", "BBBBBnnnnnnnnnnnn"},
    {"CY", "nnn", "BBBnnnnnnnnnnnnnnnnnnnnn"},
    // Most Czech accounts have no prefix.
    {"CZ", "nnnn", "BBBB000000nnnnnnnnnk", FillCzechia, 18},
    {"DE", "nnnnnnnn", "BBBBBBBBnnnnnnnnnn"},
    {"DK", "nnnn", "BBBBnnnnnnnnnn"},
    // The domestic number begins with the bank's own two digits.
    {"EE", "nn", "BB00BBnnnnnnnnnk", FillEstonia},
    {"ES", "nnnn", "BBBBnnnnkknnnnnnnnnn", FillSpain},
    {"FI", "nnn", "BBBnnnnnnnnnnk", FillFinland},
    {"FR", "nnnnn", "BBBBBnnnnnnnnnnnnnnnnkk", FillFrance},
    {"GB", "aaaannnnnn", "BBBBBBBBBBnnnnnnnn"},
    {"GL", "nnnn", "BBBBnnnnnnnnnn"},
    {"HU", "nnn", "BBBnnnnknnnnnnnnnnnnnnnk", FillHungary},
    // Ledger 26, a current account, then the holder's kennitala.
    {"IS", "nnnn", "BBBB26nnnnnnK", FillIceland, 19},
    {"IT", "nnnnn", "kBBBBBnnnnnnnnnnnnnnnnn", FillItaly},
    {"NL", "aaaa", "BBBBnnnnnnnnnk", FillNetherlands, 12},
    {"NO", "nnnn", "BBBBnnnnnnk", FillNorway, 9},
    // The sort code carries its own check digit.
    {"PL", "nnnnnnnn", "BBBBBBBBnnnnnnnnnnnnnnnn"},
    {"PT", "nnnn", "BBBBnnnnnnnnnnnnnnnkk", FillPortugal},
    {"SE", "nnn", "BBBnnnnnnnnnnnnnnnnn"},
    {"SI", "nnnnn", "BBBBBnnnnnnnnkk", FillSlovenia},
    {"TN", "nn", "BBnnnnnnnnnnnnnnnnkk", FillTunisia},
}};

constexpr TByCountryCode<TIbanLayout> IbanLayoutByCode = ByCountryCode(IbanLayouts);

// A kennitala of someone born in the 20th century, its check digit left open.
template <typename Values> void PutKennitala(TAccountText& bban, Values& values) {
    bban.TwoDigits(1 + static_cast<int>(values.Below(28)));
    bban.TwoDigits(1 + static_cast<int>(values.Below(12)));
    bban.TwoDigits(40 + static_cast<int>(values.Below(60)));
    bban.Digits(values, 2).Put("k9");
}

// The IBAN, its check digits all zeros: country, "00", then the BBAN as the
// layout spells it.
template <typename Values>
TAccountText PutIban(const TIbanLayout& layout, std::string_view code, Values& values) {
    TAccountText iban;
    iban.Put(layout.country).Put("00");
    std::size_t codeIndex = 0;
    for (const char c : layout.bban) {
        if (c == 'B') {
            iban.Put(code[codeIndex++]);
            if (codeIndex == code.size())
                codeIndex = 0;
        } else if (c == 'n') {
            iban.Put(DigitChar(static_cast<int>(values.Below(10))));
        } else if (c == 'K') {
            PutKennitala(iban, values);
        } else {
            iban.Put(c == 'k' ? '0' : c);
        }
    }
    return iban;
}

void SetIbanCheckDigits(TAccountText& iban, std::string_view countryIso) {
    const TDigits bban = iban.From(4);
    const int remainder = Mod97(Part(bban, 0, bban.size()));
    SetTwoDigits(iban.From(0), 2, 98 - TimesHundredMod97(Mod97(remainder, countryIso)));
}

// Where the national check cannot always be made, the first value chooses
// among the choice digit's values that make it, whatever the values gave it.
template <typename Values>
TAccountText IbanOfValues(const TIbanLayout& layout, std::string_view code, Values& values) {
    const std::uint64_t choice = layout.choiceDigit >= 0 ? values.Below(9) : 0;
    TAccountText iban = PutIban(layout, code, values);
    const TDigits bban = iban.From(4);
    if (layout.choiceDigit >= 0) {
        NthCompletingDigit(choice, [&](int digit) {
            bban[static_cast<std::size_t>(layout.choiceDigit)] = DigitChar(digit);
            return layout.fillChecks(bban);
        });
    } else if (layout.fillChecks && !layout.fillChecks(bban)) {
        throw std::logic_error("a national check that can fail has no choice digit");
    }
    SetIbanCheckDigits(iban, layout.country);
    return iban;
}

// The serial leaves the last value to the choice digit: were that value
// elsewhere, the choice would overwrite part of the serial.
void RequireChoiceDigitLast(const TIbanLayout& layout, std::string_view code) {
    TValueBounds zeros;
    const TAccountText plain = PutIban(layout, code, zeros);
    TValueBounds lastMarked(zeros.Count() - 1);
    const TAccountText marked = PutIban(layout, code, lastMarked);
    for (std::size_t i = 0; i < plain.Size(); ++i)
        if ((plain.View()[i] != marked.View()[i]) !=
            (i == 4 + static_cast<std::size_t>(layout.choiceDigit)))
            throw std::logic_error("a choice digit that is not the last value its layout asks for");
}

} // namespace

const TIbanLayout* FindIbanLayout(std::string_view countryIso) {
    return FindByCountryCode(IbanLayoutByCode, countryIso);
}

const TSerialSpace& IbanSpace(const TIbanLayout& layout) {
    return LearntSpace<IbanLayouts>(layout, [](const TIbanLayout& layout) {
        const std::string code = ShapeExample(layout.codeShape);
        if (layout.choiceDigit >= 0)
            RequireChoiceDigitLast(layout, code);
        TValueBounds bounds;
        IbanOfValues(layout, code, bounds);
        return bounds.Space(layout.choiceDigit >= 0);
    });
}

TAccountText DrawIban(const TIbanLayout& layout, std::string_view code, Random& random) {
    for (;;) {
        TAccountText iban = PutIban(layout, code, random);
        if (layout.fillChecks && !layout.fillChecks(iban.From(4)))
            continue;
        SetIbanCheckDigits(iban, layout.country);
        return iban;
    }
}

TAccountText IbanOfSerial(const TIbanLayout& layout, std::string_view code, TSerialValues& values) {
    return IbanOfValues(layout, code, values);
}

} // namespace tavrinel::bank
