#include "NationalChecks.h"

namespace tavrinel::bank {

namespace {

// Weights 9, 7, 3, 1 from the left; the check completes a multiple of 10.
void SetHungarianCheck(TDigits bban, std::size_t first, std::size_t count) {
    bban[first + count] =
        DigitChar(Mod10Complement(CyclicWeightedSum(Part(bban, first, count), {9, 7, 3, 1})));
}

// ISO 7064 MOD 97-10 over the digits before the check, as Portugal and
// Slovenia define theirs.
void SetMod97Check(TDigits bban, std::size_t check) {
    SetTwoDigits(bban, check, 98 - TimesHundredMod97(Mod97(Part(bban, 0, check))));
}

} // namespace

bool SetMod11Check(TDigits digits, std::size_t check, int sum) {
    const int digit = Mod11Complement(sum);
    if (digit == 10)
        return false;
    digits[check] = DigitChar(digit);
    return true;
}

bool FillBelgium(TDigits bban) {
    const int remainder = Mod97(Part(bban, 0, 10));
    SetTwoDigits(bban, 10, remainder == 0 ? 97 : remainder);
    return true;
}

bool FillCzechia(TDigits bban) {
    return SetMod11Check(bban, 19, WeightedSum(Part(bban, 10, 9), {6, 3, 7, 9, 10, 5, 8, 4, 2}));
}

// The 7-3-1 method: weights 7, 3, 1 from the right, so 7, 1, 3 from the
// thirteenth digit before the check.
bool FillEstonia(TDigits bban) {
    bban[15] = DigitChar(Mod10Complement(CyclicWeightedSum(Part(bban, 2, 13), {7, 1, 3})));
    return true;
}

bool FillSpain(TDigits bban) {
    // Bank and branch count as ten digits with two zeros before them; a
    // remainder of 1 gives 1.
    const auto control = [](int sum) {
        const int digit = Mod11Complement(sum);
        return DigitChar(digit == 10 ? 1 : digit);
    };
    bban[8] = control(WeightedSum(Part(bban, 0, 8), {4, 8, 5, 10, 9, 7, 3, 6}));
    bban[9] = control(WeightedSum(Part(bban, 10, 10), {1, 2, 4, 8, 5, 10, 9, 7, 3, 6}));
    return true;
}

// Luhn over the 14-digit machine form.
bool FillFinland(TDigits bban) {
    bban[13] = DigitChar(LuhnCheckDigit(Part(bban, 0, 13)));
    return true;
}

// The RIB key: bank, branch and account weighed 89, 15 and 3, the letters
// of an account counting as A, J = 1; B, K, S = 2 and so on.
bool FillFrance(TDigits bban) {
    const auto number = [&](std::size_t first, std::size_t count) {
        std::uint64_t value = 0;
        for (const char c : Part(bban, first, count)) {
            static constexpr std::string_view LetterDigits = "12345678912345678923456789";
            const int digit = c >= 'A' && c <= 'Z'
                                  ? LetterDigits[static_cast<std::size_t>(c - 'A')] - '0'
                                  : c - '0';
            value = value * 10 + static_cast<std::uint64_t>(digit);
        }
        return value % 97;
    };
    const auto weighted = (89 * number(0, 5) + 15 * number(5, 5) + 3 * number(10, 11)) % 97;
    SetTwoDigits(bban, 21, static_cast<int>(97 - weighted));
    return true;
}

bool FillHungary(TDigits bban) {
    SetHungarianCheck(bban, 0, 7);
    SetHungarianCheck(bban, 8, 15);
    return true;
}

// The kennitala that closes the Icelandic account carries its own check.
bool FillIceland(TDigits bban) {
    return SetMod11Check(bban, 20, WeightedSum(Part(bban, 12, 8), {3, 2, 7, 6, 5, 4, 3, 2}));
}

// The CIN letter, the check letter of the codice fiscale.
bool FillItaly(TDigits bban) {
    bban[0] = OddPlaceTableLetter(Part(bban, 1, 22));
    return true;
}

// The eleven test the Dutch account numbers were issued under.
bool FillNetherlands(TDigits bban) {
    return SetMod11Check(bban, 13, WeightedSum(Part(bban, 4, 9), {10, 9, 8, 7, 6, 5, 4, 3, 2}));
}

bool FillNorway(TDigits bban) {
    return SetMod11Check(bban, 10, WeightedSum(Part(bban, 0, 10), {5, 4, 3, 2, 7, 6, 5, 4, 3, 2}));
}

bool FillPortugal(TDigits bban) {
    SetMod97Check(bban, 19);
    return true;
}

bool FillSlovenia(TDigits bban) {
    SetMod97Check(bban, 13);
    return true;
}

// The RIB key of Tunisia: 97 less the number, shifted two places, mod 97.
bool FillTunisia(TDigits bban) {
    SetTwoDigits(bban, 18, 97 - TimesHundredMod97(Mod97(Part(bban, 0, 18))));
    return true;
}

} // namespace tavrinel::bank
