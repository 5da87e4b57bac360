// Brazil: Cadastro de Pessoas Físicas (CPF), "NNN.NNN.NNR-CC": eight digits,
// the fiscal region that issued the number (the place code), and two check
// digits, each 11 less a weighted sum mod 11 (10 and 11 giving 0): weights 10
// to 2 over the first nine, then 11 to 2 over the first ten. Numbers of one
// digit nine times are not issued.
// Source: the Receita Federal do Brasil, which issues the numbers.

#include "identity/national_id/CountryRule.h"

namespace tavrinel::national_id {

namespace {

TNumberText BrazilianCpfOf(std::string_view base) {
    const int first = Mod11Complement(WeightedSum(base, {10, 9, 8, 7, 6, 5, 4, 3, 2})) % 10;
    const int second =
        Mod11Complement(WeightedSum(base, {11, 10, 9, 8, 7, 6, 5, 4, 3}) + 2 * first) % 10;
    TNumberText number;
    number.Grouped(base, {3, 3, 3}, '.').Put('-');
    return number.Put(DigitChar(first)).Put(DigitChar(second));
}

TNumberText DrawBrazilianCpf(const TPerson& person, const TBirth&, Random& random) {
    const int region = RequireDigitCode(person, "A Brazilian CPF");
    for (;;) {
        TNumberText digits;
        RandomDigits(digits, random, 8).Put(DigitChar(region));
        const std::string_view base = digits.View();
        if (std::all_of(base.begin(), base.end(), [&](char c) { return c == base[0]; }))
            continue;
        return BrazilianCpfOf(base);
    }
}

// Every eight digits before the region's but the region's digit eight times.
constexpr std::uint64_t brazilianSerials = 100000000 - 1;

TNumberText BrazilianCpfOfSerial(const TPerson& person, const TBirth&, std::uint64_t serial) {
    const int region = RequireDigitCode(person, "A Brazilian CPF");
    const std::uint64_t sameDigits = static_cast<std::uint64_t>(region) * 11111111;
    TNumberText digits;
    digits.Padded(serial < sameDigits ? serial : serial + 1, 8).Put(DigitChar(region));
    return BrazilianCpfOf(digits.View());
}

} // namespace

extern constinit const TCountryRule BrazilianCpf =
    PlainRule<DrawBrazilianCpf, BrazilianCpfOfSerial>("CPF", AnyBirthYear, InAll(brazilianSerials));

} // namespace tavrinel::national_id
