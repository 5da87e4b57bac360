#include "DomesticForms.h"

#include "NationalChecks.h"
#include "identity/CountryCodes.h"

#include <optional>

namespace tavrinel::bank {

namespace {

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
    const int sum = WeightedSum(std::string_view(branch.data(), 4), {6, 3, 7, 9}) +
                    WeightedSum(std::string_view(account.data() + 1, 5), {10, 5, 8, 4, 2});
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

constexpr TByCountryCode<TDomesticForm> DomesticFormByCode = ByCountryCode(DomesticForms);

} // namespace

const TDomesticForm* FindDomesticForm(std::string_view countryIso) {
    return FindByCountryCode(DomesticFormByCode, countryIso);
}

const TSerialSpace& DomesticSpace(const TDomesticForm& form) {
    return LearntSpace<DomesticForms>(form, [](const TDomesticForm& form) {
        TValueBounds bounds;
        form.measure(ShapeExample(form.codeShape), bounds);
        return bounds.Space(false);
    });
}

} // namespace tavrinel::bank
