#include "BankAccounts.h"

#include "generation/Random.h"
#include "identity/FixedText.h"
#include "store/Errors.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>

namespace tavrinel {

namespace {

char DigitChar(int value) {
    return static_cast<char>('0' + value);
}

// An account number built in place, so that drawing one allocates nothing
// until it is handed out. The longest, a Brazilian IBAN, has 29 characters.
class TAccountText : public TFixedText<TAccountText, 48> {
public:
    static constexpr const char* TooLong = "a bank account longer than 48 characters";

    TAccountText& TwoDigits(int value) {
        return Put(DigitChar(value / 10)).Put(DigitChar(value % 10));
    }
    template <typename Values> TAccountText& Digits(Values& values, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i)
            Put(DigitChar(static_cast<int>(values.Below(10))));
        return *this;
    }
    // `value` with at least `shortest` digits: one length for each value, so that no two
    // values give the same account even where leading zeros are dropped.
    TAccountText& Number(std::uint64_t value, std::size_t shortest) {
        std::array<char, 20> digits{};
        std::size_t count = 0;
        do {
            digits[count++] = DigitChar(static_cast<int>(value % 10));
            value /= 10;
        } while (value != 0);
        for (; shortest > count; --shortest)
            Put('0');
        while (count > 0)
            Put(digits[--count]);
        return *this;
    }
};

// Accounts by serial (BankAccountOfSerial) and drawn ones (DrawBankAccount) are
// built by the same code from the values the account's form asks for, one at a
// time, each below its bound: Random itself gives drawn values; these give the
// values of a serial, or learn how many serials a form tells apart.

// No form gives more serials than this to a bank: far more than any run, and
// few enough that the engine can count banks times serials in 64 bits.
constexpr std::uint64_t MaxSerials = 1'000'000'000'000;

struct TSerialSpace {
    std::uint64_t serials = 1;
    std::size_t fields = 0; // how many of the first values carry the serial
};

// Gives zeros, or a one as value number `marked`, and notes the bounds, to
// learn a form's serial space.
class TValueBounds {
public:
    explicit TValueBounds(std::size_t marked = SIZE_MAX) : marked_(marked) {}
    std::uint64_t Below(std::uint64_t bound) {
        bounds_.push_back(bound);
        return bounds_.size() - 1 == marked_ ? 1 : 0;
    }
    std::size_t Count() const { return bounds_.size(); }
    // `lastLeftOpen`: the last value is not the serial's to give, as the
    // choice digit of a check that cannot always be made.
    TSerialSpace Space(bool lastLeftOpen) const {
        TSerialSpace space;
        space.fields = bounds_.size() - (lastLeftOpen ? 1 : 0);
        for (std::size_t i = 0; i < space.fields && space.serials < MaxSerials; ++i)
            space.serials = space.serials > MaxSerials / bounds_[i]
                                ? MaxSerials
                                : std::min(space.serials * bounds_[i], MaxSerials);
        return space;
    }

private:
    std::size_t marked_;
    std::vector<std::uint64_t> bounds_;
};

// The serial's digits in mixed radix, least significant first, as the first
// values the form asks for, while any serial of the space still differs in
// them; then drawn values.
class TSerialValues {
public:
    TSerialValues(std::uint64_t serial, const TSerialSpace& space, Random& random)
        : serial_(serial), serials_(space.serials), fields_(space.fields), random_(random) {
        if (serial >= space.serials)
            throw std::out_of_range("a bank account serial beyond the country's serials");
    }
    std::uint64_t Below(std::uint64_t bound) {
        if (fields_ == 0 || serials_ <= 1)
            return random_.Below(bound);
        fields_ -= 1;
        const std::uint64_t value = serial_ % bound;
        serial_ /= bound;
        serials_ = serials_ / bound + (serials_ % bound != 0);
        return value;
    }
    // Every digit of the serial went into the account, so no other serial
    // gives it; a space that promised more than its form holds fails here.
    void RequireSpent() const {
        if (serial_ != 0)
            throw std::logic_error("a bank account form holds fewer serials than it promised");
    }

private:
    std::uint64_t serial_;
    std::uint64_t serials_;
    std::size_t fields_;
    Random& random_;
};

// The value of rank `choice` (below 9) among the ten of a digit for which
// `completes` holds, `completes` having run on it last. Built so for mod 11
// checks that some numbers cannot complete: a digit whose weight is prime to
// 11 moves the sum through ten different remainders, and only one remainder
// leaves no check digit, so at least nine values complete.
template <typename Completes> int NthCompletingDigit(std::uint64_t choice, Completes completes) {
    for (int digit = 0; digit < 10; ++digit)
        if (completes(digit) && choice-- == 0)
            return digit;
    throw std::logic_error("fewer than nine values of a bank account digit complete its check");
}

// A code of the shape, to learn a form's serial space with.
std::string ShapeExample(std::string_view shape) {
    std::string code(shape);
    std::replace(code.begin(), code.end(), 'n', '0');
    std::replace(code.begin(), code.end(), 'a', 'A');
    return code;
}

using TDigits = std::span<char>;

int DigitAt(TDigits text, std::size_t index) {
    return text[index] - '0';
}

void SetTwoDigits(TDigits text, std::size_t first, int value) {
    text[first] = DigitChar(value / 10);
    text[first + 1] = DigitChar(value % 10);
}

// Digits count as themselves, letters A to Z as 10 to 35. Anything else
// counts as its distance from '0', one character at a time, as it always has.
int Mod97Step(int remainder, char c) {
    const int value = c >= 'A' && c <= 'Z' ? c - 'A' + 10 : c - '0';
    return (remainder * (value >= 10 ? 100 : 10) + value) % 97;
}

// Up to sixteen digits are gathered before each division, which a chain of
// one division per character would wait on: the remainder and 10^16 times
// it fit in 64 bits.
int Mod97(int remainder, std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        if (remainder < 0) {
            remainder = Mod97Step(remainder, text[i++]);
            continue;
        }
        auto gathered = static_cast<std::uint64_t>(remainder);
        for (int digits = 0; i < text.size() && digits <= 14; ++i) {
            const char c = text[i];
            if (c >= '0' && c <= '9') {
                gathered = gathered * 10 + static_cast<std::uint64_t>(c - '0');
                digits += 1;
            } else if (c >= 'A' && c <= 'Z') {
                gathered = gathered * 100 + static_cast<std::uint64_t>(c - 'A' + 10);
                digits += 2;
            } else {
                break;
            }
        }
        remainder = static_cast<int>(gathered % 97);
        if (i < text.size() && !(text[i] >= '0' && text[i] <= '9') &&
            !(text[i] >= 'A' && text[i] <= 'Z'))
            remainder = Mod97Step(remainder, text[i++]);
    }
    return remainder;
}
int Mod97(std::string_view text) {
    return Mod97(0, text);
}
// The remainder with two zeros written after the number.
int TimesHundredMod97(int remainder) {
    return remainder * 10 % 97 * 10 % 97;
}

std::string_view Prefix(TDigits text, std::size_t count) {
    return {text.data(), count};
}

// The sum of digit times weight over `count` digits from `first`, the
// weights repeating as often as needed.
int WeightedSum(TDigits text, std::size_t first, std::size_t count,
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
bool SetMod11Check(TDigits bban, std::size_t check, int sum) {
    const int digit = (11 - sum % 11) % 11;
    if (digit == 10)
        return false;
    bban[check] = DigitChar(digit);
    return true;
}

// Weights 9, 7, 3, 1 from the left; the check completes a multiple of 10.
void SetHungarianCheck(TDigits bban, std::size_t first, std::size_t count) {
    bban[first + count] = DigitChar((10 - WeightedSum(bban, first, count, {9, 7, 3, 1}) % 10) % 10);
}

// ISO 7064 MOD 97-10 over the digits before the check, as Portugal and
// Slovenia define theirs.
void SetMod97Check(TDigits bban, std::size_t check) {
    SetTwoDigits(bban, check, 98 - TimesHundredMod97(Mod97(Prefix(bban, check))));
}

bool FillBelgium(TDigits bban) {
    const int remainder = Mod97(Prefix(bban, 10));
    SetTwoDigits(bban, 10, remainder == 0 ? 97 : remainder);
    return true;
}

bool FillCzechia(TDigits bban) {
    return SetMod11Check(bban, 19, WeightedSum(bban, 10, 9, {6, 3, 7, 9, 10, 5, 8, 4, 2}));
}

// The 7-3-1 method, weights from the right.
bool FillEstonia(TDigits bban) {
    int sum = 0;
    const std::array<int, 3> weights = {7, 3, 1};
    for (std::size_t i = 0; i < 13; ++i)
        sum += DigitAt(bban, 14 - i) * weights[i % 3];
    bban[15] = DigitChar((10 - sum % 10) % 10);
    return true;
}

bool FillSpain(TDigits bban) {
    // Bank and branch count as ten digits with two zeros before them.
    const auto control = [](int sum) {
        const int digit = 11 - sum % 11;
        return DigitChar(digit == 11 ? 0 : digit == 10 ? 1 : digit);
    };
    bban[8] = control(WeightedSum(bban, 0, 8, {4, 8, 5, 10, 9, 7, 3, 6}));
    bban[9] = control(WeightedSum(bban, 10, 10, {1, 2, 4, 8, 5, 10, 9, 7, 3, 6}));
    return true;
}

// Luhn over the 14-digit machine form.
bool FillFinland(TDigits bban) {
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
bool FillFrance(TDigits bban) {
    const auto number = [&](std::size_t first, std::size_t count) {
        std::uint64_t value = 0;
        for (const char c : Prefix(bban.subspan(first), count)) {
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
    return SetMod11Check(bban, 20, WeightedSum(bban, 12, 8, {3, 2, 7, 6, 5, 4, 3, 2}));
}

// The CIN letter: odd positions through a fixed table, even ones as they are.
bool FillItaly(TDigits bban) {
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
bool FillNetherlands(TDigits bban) {
    return SetMod11Check(bban, 13, WeightedSum(bban, 4, 9, {10, 9, 8, 7, 6, 5, 4, 3, 2}));
}

bool FillNorway(TDigits bban) {
    return SetMod11Check(bban, 10, WeightedSum(bban, 0, 10, {5, 4, 3, 2, 7, 6, 5, 4, 3, 2}));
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
    SetTwoDigits(bban, 18, 97 - TimesHundredMod97(Mod97(Prefix(bban, 18))));
    return true;
}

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

bool FitsShape(std::string_view code, std::string_view shape) {
    return code.size() == shape.size() &&
           std::equal(code.begin(), code.end(), shape.begin(), [](char c, char s) {
               return s == 'n' ? c >= '0' && c <= '9' : s == 'a' ? c >= 'A' && c <= 'Z' : c == s;
           });
}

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
    const int remainder = Mod97(Prefix(bban, bban.size()));
    SetTwoDigits(iban.From(0), 2, 98 - TimesHundredMod97(Mod97(remainder, countryIso)));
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

// Algorithm A of the New Zealand register: bank and branch weigh nothing
// and 6, 3, 7, 9; the account 0, 10, 5, 8, 4, 2, 1; mod 11. Accounts below
// 0990000 use it at every bank the data lists. Bank, branch and account
// `value`, its last digit replaced by the check; nothing when no check digit
// completes it.
std::optional<TAccountText> NewZealandAccount(std::string_view bankBranch, std::uint64_t value) {
    std::array<char, 4> branch{};
    std::copy_n(bankBranch.begin() + 3, branch.size(), branch.begin());
    std::array<char, 7> account{};
    for (auto digit = account.rbegin(); digit != account.rend(); ++digit, value /= 10)
        *digit = DigitChar(static_cast<int>(value % 10));
    const int sum =
        WeightedSum(branch, 0, 4, {6, 3, 7, 9}) + WeightedSum(account, 1, 5, {10, 5, 8, 4, 2});
    if (!SetMod11Check(account, 6, sum))
        return std::nullopt;
    TAccountText number;
    number.Put(bankBranch).Put('-').Put(std::string_view(account.data(), account.size()));
    return number;
}

TAccountText DrawNewZealandAccount(std::string_view bankBranch, Random& random) {
    for (;;)
        if (std::optional<TAccountText> number =
                NewZealandAccount(bankBranch, random.Below(990000)))
            return number->Put('-').TwoDigits(static_cast<int>(random.Below(4)));
}

// The account's last free digit weighs 2, prime to 11: the first value
// chooses among its values that complete the check, the next gives the
// digits before it, the last the suffix.
template <typename Values>
TAccountText NewZealandAccountOfValues(std::string_view bankBranch, Values& values) {
    const std::uint64_t choice = values.Below(9);
    const std::uint64_t leading = values.Below(9900);
    std::optional<TAccountText> number;
    NthCompletingDigit(choice, [&](int digit) {
        number =
            NewZealandAccount(bankBranch, (leading * 10 + static_cast<std::uint64_t>(digit)) * 10);
        return number.has_value();
    });
    return number->Put('-').TwoDigits(static_cast<int>(values.Below(4)));
}

TAccountText DrawVaryingDigits(std::string_view code, Random& random, std::size_t shortest,
                               std::size_t longest) {
    TAccountText number;
    number.Put(code).Put(' ');
    return number.Digits(random, shortest + random.Below(longest - shortest + 1));
}

// By serial, the length follows from the number: lengths of more digits hold
// the numbers that need them.
template <std::size_t Shortest, std::size_t Longest, typename Values>
TAccountText VaryingDigitsOfValues(std::string_view code, Values& values) {
    std::uint64_t numbers = 1;
    for (std::size_t i = 0; i < Longest; ++i)
        numbers *= 10;
    TAccountText number;
    return number.Put(code).Put(' ').Number(values.Below(numbers), Shortest);
}

constexpr auto CanadianAccount = [](std::string_view code, auto& values) {
    TAccountText number;
    number.Digits(values, 5).Put('-').Put(code).Put(' ');
    return number.Digits(values, 7);
};

constexpr auto TenDigitAccount = [](std::string_view code, auto& values) {
    TAccountText number;
    return number.Put(code).Put(' ').Digits(values, 10);
};

struct TDomesticForm {
    std::string_view country;
    std::string_view kind;
    std::string_view codeShape;
    TAccountText (*draw)(std::string_view code, Random& random);
    // The account by serial, and the same form giving zeros to learn its space.
    TAccountText (*ofSerial)(std::string_view code, TSerialValues& values);
    TAccountText (*measure)(std::string_view code, TValueBounds& values);
};

constexpr std::array<TDomesticForm, 6> DomesticForms = {{
    {"US", "ABA", "nnnnnnnnn",
     [](std::string_view code, Random& random) { return DrawVaryingDigits(code, random, 8, 12); },
     VaryingDigitsOfValues<8, 12>, VaryingDigitsOfValues<8, 12>},
    {"CA", "CPA", "nnn", CanadianAccount, CanadianAccount, CanadianAccount},
    {"AU", "BSB", "nnn-nnn",
     [](std::string_view code, Random& random) { return DrawVaryingDigits(code, random, 6, 9); },
     VaryingDigitsOfValues<6, 9>, VaryingDigitsOfValues<6, 9>},
    {"NZ", "NZ", "nn-nnnn", DrawNewZealandAccount, NewZealandAccountOfValues,
     NewZealandAccountOfValues},
    {"ZA", "UBC", "nnnnnn", TenDigitAccount, TenDigitAccount, TenDigitAccount},
    {"UY", "BCU", "nnn", TenDigitAccount, TenDigitAccount, TenDigitAccount},
}};

// Each country code's entry in a table of forms, found without comparing strings.
template <typename T, std::size_t N>
constexpr std::array<const T*, CountryCodeCount> ByCountryCode(const std::array<T, N>& forms) {
    std::array<const T*, CountryCodeCount> byCode{};
    for (const T& form : forms)
        byCode[static_cast<std::size_t>(CountryCodeIndex(form.country))] = &form;
    return byCode;
}

constexpr std::array<const TIbanLayout*, CountryCodeCount> IbanLayoutByCode =
    ByCountryCode(IbanLayouts);
constexpr std::array<const TDomesticForm*, CountryCodeCount> DomesticFormByCode =
    ByCountryCode(DomesticForms);

const TIbanLayout* FindIbanLayout(std::string_view countryIso) {
    const int code = CountryCodeIndex(countryIso);
    return code < 0 ? nullptr : IbanLayoutByCode[static_cast<std::size_t>(code)];
}

const TDomesticForm* FindDomesticForm(std::string_view countryIso) {
    const int code = CountryCodeIndex(countryIso);
    return code < 0 ? nullptr : DomesticFormByCode[static_cast<std::size_t>(code)];
}

QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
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

// Learnt once for each form.
const TSerialSpace& IbanSpace(const TIbanLayout& layout) {
    static const auto spaces = [] {
        std::array<TSerialSpace, IbanLayouts.size()> spaces;
        for (std::size_t i = 0; i < IbanLayouts.size(); ++i) {
            const TIbanLayout& layout = IbanLayouts[i];
            const std::string code = ShapeExample(layout.codeShape);
            if (layout.choiceDigit >= 0)
                RequireChoiceDigitLast(layout, code);
            TValueBounds bounds;
            IbanOfValues(layout, code, bounds);
            spaces[i] = bounds.Space(layout.choiceDigit >= 0);
        }
        return spaces;
    }();
    return spaces[static_cast<std::size_t>(&layout - IbanLayouts.data())];
}

const TSerialSpace& DomesticSpace(const TDomesticForm& form) {
    static const auto spaces = [] {
        std::array<TSerialSpace, DomesticForms.size()> spaces;
        for (std::size_t i = 0; i < DomesticForms.size(); ++i) {
            TValueBounds bounds;
            DomesticForms[i].measure(ShapeExample(DomesticForms[i].codeShape), bounds);
            spaces[i] = bounds.Space(false);
        }
        return spaces;
    }();
    return spaces[static_cast<std::size_t>(&form - DomesticForms.data())];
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
    const int check = 98 - TimesHundredMod97(Mod97(Mod97(bban), countryIso));
    return {DigitChar(check / 10), DigitChar(check % 10)};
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
    if (const TIbanLayout* layout = FindIbanLayout(countryIso))
        return {DrawIban(*layout, CheckedCode(countryIso, layout->codeShape, code), random).Text(),
                "IBAN"};
    if (const TDomesticForm* form = FindDomesticForm(countryIso))
        return {form->draw(CheckedCode(countryIso, form->codeShape, code), random).Text(),
                form->kind};
    throw TavrinelError(QStringLiteral("Bank accounts of %1 cannot be made").arg(Text(countryIso)));
}

std::uint64_t BankAccountSerials(std::string_view countryIso) {
    if (const TIbanLayout* layout = FindIbanLayout(countryIso))
        return IbanSpace(*layout).serials;
    if (const TDomesticForm* form = FindDomesticForm(countryIso))
        return DomesticSpace(*form).serials;
    return 0;
}

TBankAccount BankAccountOfSerial(std::string_view countryIso,
                                 const std::vector<std::string>& bankCodes, std::size_t bank,
                                 std::uint64_t serial, Random& random) {
    if (bankCodes.empty())
        throw TavrinelError(QStringLiteral("No banks are known for %1").arg(Text(countryIso)));
    const std::string& code = bankCodes.at(bank);
    if (const TIbanLayout* layout = FindIbanLayout(countryIso)) {
        const std::string& checked = CheckedCode(countryIso, layout->codeShape, code);
        TSerialValues values(serial, IbanSpace(*layout), random);
        const TAccountText iban = IbanOfValues(*layout, checked, values);
        values.RequireSpent();
        return {iban.Text(), "IBAN"};
    }
    if (const TDomesticForm* form = FindDomesticForm(countryIso)) {
        const std::string& checked = CheckedCode(countryIso, form->codeShape, code);
        TSerialValues values(serial, DomesticSpace(*form), random);
        const TAccountText number = form->ofSerial(checked, values);
        values.RequireSpent();
        return {number.Text(), form->kind};
    }
    throw TavrinelError(QStringLiteral("Bank accounts of %1 cannot be made").arg(Text(countryIso)));
}

} // namespace tavrinel
