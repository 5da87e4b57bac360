#include "BankAccounts.h"

#include "Random.h"
#include "store/Errors.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace tavrinel {

namespace {

int DigitAt(const std::string& text, std::size_t index) {
    return text[index] - '0';
}

char DigitChar(int value) {
    return static_cast<char>('0' + value);
}

std::string TwoDigits(int value) {
    return {DigitChar(value / 10), DigitChar(value % 10)};
}

// Digits count as themselves, letters A to Z as 10 to 35.
int Mod97(std::string_view text) {
    int remainder = 0;
    for (const char c : text) {
        const int value = c >= 'A' && c <= 'Z' ? c - 'A' + 10 : c - '0';
        remainder = (remainder * (value >= 10 ? 100 : 10) + value) % 97;
    }
    return remainder;
}

// The sum of digit times weight over `count` digits from `first`, the
// weights repeating as often as needed.
int WeightedSum(const std::string& text, std::size_t first, std::size_t count,
                std::initializer_list<int> weights) {
    int sum = 0;
    const auto* weight = weights.begin();
    for (std::size_t i = 0; i < count; ++i) {
        sum += DigitAt(text, first + i) * *weight;
        if (++weight == weights.end())
            weight = weights.begin();
    }
    return sum;
}

// The check digit that makes digit times weight (the check weighing 1) sum to
// a multiple of 11; nothing when that would take a 10.
bool SetMod11Check(std::string& bban, std::size_t check, int sum) {
    const int digit = (11 - sum % 11) % 11;
    if (digit == 10)
        return false;
    bban[check] = DigitChar(digit);
    return true;
}

// Weights 9, 7, 3, 1 from the left; the check completes a multiple of 10.
void SetHungarianCheck(std::string& bban, std::size_t first, std::size_t count) {
    bban[first + count] = DigitChar((10 - WeightedSum(bban, first, count, {9, 7, 3, 1}) % 10) % 10);
}

// ISO 7064 MOD 97-10 over the digits before the check, as Portugal and
// Slovenia define theirs.
void SetMod97Check(std::string& bban, std::size_t check) {
    const int remainder = Mod97(bban.substr(0, check) + "00");
    bban.replace(check, 2, TwoDigits(98 - remainder));
}

bool FillBelgium(std::string& bban) {
    const int remainder = Mod97(bban.substr(0, 10));
    bban.replace(10, 2, TwoDigits(remainder == 0 ? 97 : remainder));
    return true;
}

bool FillCzechia(std::string& bban) {
    return SetMod11Check(bban, 19, WeightedSum(bban, 10, 9, {6, 3, 7, 9, 10, 5, 8, 4, 2}));
}

// The 7-3-1 method, weights from the right.
bool FillEstonia(std::string& bban) {
    int sum = 0;
    const std::array<int, 3> weights = {7, 3, 1};
    for (std::size_t i = 0; i < 13; ++i)
        sum += DigitAt(bban, 14 - i) * weights[i % 3];
    bban[15] = DigitChar((10 - sum % 10) % 10);
    return true;
}

bool FillSpain(std::string& bban) {
    const auto control = [&](const std::string& digits) {
        const int digit = 11 - WeightedSum(digits, 0, 10, {1, 2, 4, 8, 5, 10, 9, 7, 3, 6}) % 11;
        return DigitChar(digit == 11 ? 0 : digit == 10 ? 1 : digit);
    };
    bban[8] = control("00" + bban.substr(0, 8));
    bban[9] = control(bban.substr(10, 10));
    return true;
}

// Luhn over the 14-digit machine form.
bool FillFinland(std::string& bban) {
    int sum = 0;
    for (std::size_t i = 0; i < 13; ++i) {
        const int doubled = DigitAt(bban, 12 - i) * (i % 2 == 0 ? 2 : 1);
        sum += doubled / 10 + doubled % 10;
    }
    bban[13] = DigitChar((10 - sum % 10) % 10);
    return true;
}

// The RIB key: bank, branch and account weighed 89, 15 and 3, the letters
// of an account counting as A, J = 1; B, K, S = 2 and so on.
bool FillFrance(std::string& bban) {
    const auto number = [&](std::size_t first, std::size_t count) {
        std::uint64_t value = 0;
        for (const char c : bban.substr(first, count)) {
            static constexpr std::string_view LetterDigits = "12345678912345678923456789";
            const int digit = c >= 'A' && c <= 'Z'
                                  ? LetterDigits[static_cast<std::size_t>(c - 'A')] - '0'
                                  : c - '0';
            value = value * 10 + static_cast<std::uint64_t>(digit);
        }
        return value % 97;
    };
    const auto weighted = (89 * number(0, 5) + 15 * number(5, 5) + 3 * number(10, 11)) % 97;
    bban.replace(21, 2, TwoDigits(static_cast<int>(97 - weighted)));
    return true;
}

bool FillHungary(std::string& bban) {
    SetHungarianCheck(bban, 0, 7);
    SetHungarianCheck(bban, 8, 15);
    return true;
}

// The kennitala that closes the Icelandic account carries its own check.
bool FillIceland(std::string& bban) {
    return SetMod11Check(bban, 20, WeightedSum(bban, 12, 8, {3, 2, 7, 6, 5, 4, 3, 2}));
}

// The CIN letter: odd positions through a fixed table, even ones as they are.
bool FillItaly(std::string& bban) {
    static constexpr std::array<int, 26> OddValues = {1,  0,  5,  7,  9,  13, 15, 17, 19,
                                                      21, 2,  4,  18, 20, 11, 3,  6,  8,
                                                      12, 14, 16, 10, 22, 25, 24, 23};
    int sum = 0;
    for (std::size_t i = 0; i < 22; ++i) {
        const char c = bban[1 + i];
        const int value = c >= 'A' && c <= 'Z' ? c - 'A' : c - '0';
        sum += i % 2 == 0 ? OddValues[static_cast<std::size_t>(value)] : value;
    }
    bban[0] = static_cast<char>('A' + sum % 26);
    return true;
}

// The eleven test the Dutch account numbers were issued under.
bool FillNetherlands(std::string& bban) {
    return SetMod11Check(bban, 13, WeightedSum(bban, 4, 9, {10, 9, 8, 7, 6, 5, 4, 3, 2}));
}

bool FillNorway(std::string& bban) {
    return SetMod11Check(bban, 10, WeightedSum(bban, 0, 10, {5, 4, 3, 2, 7, 6, 5, 4, 3, 2}));
}

bool FillPortugal(std::string& bban) {
    SetMod97Check(bban, 19);
    return true;
}

bool FillSlovenia(std::string& bban) {
    SetMod97Check(bban, 13);
    return true;
}

// The RIB key of Tunisia: 97 less the number, shifted two places, mod 97.
bool FillTunisia(std::string& bban) {
    bban.replace(18, 2, TwoDigits(97 - Mod97(bban.substr(0, 18) + "00")));
    return true;
}

struct TIbanLayout {
    std::string_view country;
    std::string_view codeShape; // 'n' a digit, 'a' a capital letter
    // 'B' the bank code (once more where it recurs), 'n' a drawn digit, 'k' a national check digit,
    // 'K' a drawn kennitala; anything else stands as written.
    std::string_view bban;
    bool (*fillChecks)(std::string& bban) = nullptr;
};

// The BBAN structures of the IBAN registry.
constexpr std::array<TIbanLayout, 24> IbanLayouts = {{
    {"AT", "nnnnn", "BBBBBnnnnnnnnnnn"},
    {"BE", "nnn", "BBBnnnnnnnkk", FillBelgium},
    // Account type C (current) of the first holder.
    {"BR", "nnnnnnnn", "BBBBBBBBnnnnnnnnnnnnnnnC1"},
    {"CH", "nnnnn", "BBBBBnnnnnnnnnnnn"},
    {"CY", "nnn", "BBBnnnnnnnnnnnnnnnnnnnnn"},
    // Most Czech accounts have no prefix.
    {"CZ", "nnnn", "BBBB000000nnnnnnnnnk", FillCzechia},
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
    {"IS", "nnnn", "BBBB26nnnnnnK", FillIceland},
    {"IT", "nnnnn", "kBBBBBnnnnnnnnnnnnnnnnn", FillItaly},
    {"NL", "aaaa", "BBBBnnnnnnnnnk", FillNetherlands},
    {"NO", "nnnn", "BBBBnnnnnnk", FillNorway},
    // The sort code carries its own check digit.
    {"PL", "nnnnnnnn", "BBBBBBBBnnnnnnnnnnnnnnnn"},
    {"PT", "nnnn", "BBBBnnnnnnnnnnnnnnnkk", FillPortugal},
    {"SE", "nnn", "BBBnnnnnnnnnnnnnnnnn"},
    {"SI", "nnnnn", "BBBBBnnnnnnnnkk", FillSlovenia},
    {"TN", "nn", "BBnnnnnnnnnnnnnnnnkk", FillTunisia},
}};

const TIbanLayout* FindIbanLayout(std::string_view countryIso) {
    const auto* found = std::find_if(IbanLayouts.begin(), IbanLayouts.end(),
                                     [&](const TIbanLayout& l) { return l.country == countryIso; });
    return found == IbanLayouts.end() ? nullptr : found;
}

bool FitsShape(std::string_view code, std::string_view shape) {
    return code.size() == shape.size() &&
           std::equal(code.begin(), code.end(), shape.begin(), [](char c, char s) {
               return s == 'n' ? c >= '0' && c <= '9' : s == 'a' ? c >= 'A' && c <= 'Z' : c == s;
           });
}

std::string DrawDigits(Random& random, std::size_t count) {
    std::string digits;
    for (std::size_t i = 0; i < count; ++i)
        digits += DigitChar(static_cast<int>(random.Below(10)));
    return digits;
}

std::string DrawNumberBelow(Random& random, std::uint64_t bound, std::size_t width) {
    std::string digits = std::to_string(random.Below(bound));
    return std::string(width - digits.size(), '0') + digits;
}

// A kennitala of someone born in the 20th century, its check digit left open.
std::string DrawKennitala(Random& random) {
    std::string kennitala = TwoDigits(1 + static_cast<int>(random.Below(28)));
    kennitala += TwoDigits(1 + static_cast<int>(random.Below(12)));
    kennitala += TwoDigits(40 + static_cast<int>(random.Below(60)));
    kennitala += DrawDigits(random, 2);
    return kennitala + "k9";
}

std::string DrawBban(const TIbanLayout& layout, std::string_view code, Random& random) {
    for (;;) {
        std::string bban;
        std::size_t codeIndex = 0;
        for (const char c : layout.bban) {
            if (c == 'B')
                bban += code[codeIndex++ % code.size()];
            else if (c == 'n')
                bban += DigitChar(static_cast<int>(random.Below(10)));
            else if (c == 'K')
                bban += DrawKennitala(random);
            else
                bban += c == 'k' ? '0' : c;
        }
        if (!layout.fillChecks || layout.fillChecks(bban))
            return bban;
    }
}

// Algorithm A of the New Zealand register: bank and branch weigh nothing
// and 6, 3, 7, 9; the account 0, 10, 5, 8, 4, 2, 1; mod 11. Accounts below
// 0990000 use it at every bank the data lists.
std::string DrawNewZealandAccount(std::string_view bankBranch, Random& random) {
    const std::string branch(bankBranch.substr(3, 4));
    for (;;) {
        std::string account = DrawNumberBelow(random, 990000, 7);
        const int sum =
            WeightedSum(branch, 0, 4, {6, 3, 7, 9}) + WeightedSum(account, 1, 5, {10, 5, 8, 4, 2});
        if (SetMod11Check(account, 6, sum))
            return std::string(bankBranch) + '-' + account + '-' +
                   TwoDigits(static_cast<int>(random.Below(4)));
    }
}

std::string DrawVaryingDigits(Random& random, std::size_t shortest, std::size_t longest) {
    return DrawDigits(random, shortest + random.Below(longest - shortest + 1));
}

struct TDomesticForm {
    std::string_view country;
    std::string_view kind;
    std::string_view codeShape;
    std::string (*draw)(std::string_view code, Random& random);
};

constexpr std::array<TDomesticForm, 6> DomesticForms = {{
    {"US", "ABA", "nnnnnnnnn",
     [](std::string_view code, Random& random) {
         return std::string(code) + ' ' + DrawVaryingDigits(random, 8, 12);
     }},
    {"CA", "CPA", "nnn",
     [](std::string_view code, Random& random) {
         const std::string transit = DrawDigits(random, 5);
         return transit + '-' + std::string(code) + ' ' + DrawDigits(random, 7);
     }},
    {"AU", "BSB", "nnn-nnn",
     [](std::string_view code, Random& random) {
         return std::string(code) + ' ' + DrawVaryingDigits(random, 6, 9);
     }},
    {"NZ", "NZ", "nn-nnnn", DrawNewZealandAccount},
    {"ZA", "UBC", "nnnnnn",
     [](std::string_view code, Random& random) {
         return std::string(code) + ' ' + DrawDigits(random, 10);
     }},
    {"UY", "BCU", "nnn",
     [](std::string_view code, Random& random) {
         return std::string(code) + ' ' + DrawDigits(random, 10);
     }},
}};

const TDomesticForm* FindDomesticForm(std::string_view countryIso) {
    const auto* found =
        std::find_if(DomesticForms.begin(), DomesticForms.end(),
                     [&](const TDomesticForm& f) { return f.country == countryIso; });
    return found == DomesticForms.end() ? nullptr : found;
}

QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

const std::string& CheckedCode(std::string_view countryIso, std::string_view shape,
                               const std::string& code) {
    if (!FitsShape(code, shape))
        throw TavrinelError(QStringLiteral("The bank code \"%1\" does not fit the accounts of %2")
                                .arg(Text(code), Text(countryIso)));
    return code;
}

} // namespace

std::string IbanCheckDigits(std::string_view countryIso, std::string_view bban) {
    return TwoDigits(98 - Mod97(std::string(bban) + std::string(countryIso) + "00"));
}

std::optional<std::string> WithNationalCheckDigits(std::string_view countryIso, std::string bban) {
    const TIbanLayout* layout = FindIbanLayout(countryIso);
    if (layout && layout->fillChecks && !layout->fillChecks(bban))
        return std::nullopt;
    return bban;
}

TBankAccount DrawBankAccount(std::string_view countryIso, const std::vector<std::string>& bankCodes,
                             Random& random) {
    if (bankCodes.empty())
        throw TavrinelError(QStringLiteral("No banks are known for %1").arg(Text(countryIso)));
    const std::string& code = bankCodes[random.Below(bankCodes.size())];
    if (const TIbanLayout* layout = FindIbanLayout(countryIso)) {
        const std::string bban =
            DrawBban(*layout, CheckedCode(countryIso, layout->codeShape, code), random);
        return {std::string(countryIso) + IbanCheckDigits(countryIso, bban) + bban, "IBAN"};
    }
    if (const TDomesticForm* form = FindDomesticForm(countryIso))
        return {form->draw(CheckedCode(countryIso, form->codeShape, code), random), form->kind};
    throw TavrinelError(QStringLiteral("Bank accounts of %1 cannot be made").arg(Text(countryIso)));
}

} // namespace tavrinel
