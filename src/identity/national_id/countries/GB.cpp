// United Kingdom: National Insurance number, "AB 12 34 56 C": a two-letter
// prefix, six digits and a suffix letter A to D; no check digit. HMRC never
// uses D, F, I, Q, U or V in a prefix nor O as its second letter, and
// withholds BG, GB, NK, KN, TN, NT and ZZ.
// Source: HM Revenue & Customs, which allocates the numbers and lists the
// prefixes it uses in its National Insurance Manual.

#include "identity/national_id/CountryRule.h"

namespace tavrinel::national_id {

namespace {

// HMRC never uses D F I Q U V in a prefix nor O second, and withholds a few
// more.
constexpr bool IsAllocatedPrefix(std::string_view prefix) {
    constexpr std::string_view neverUsed = "DFIQUV";
    constexpr std::array<std::string_view, 7> withheld = {"BG", "GB", "NK", "KN", "TN", "NT", "ZZ"};
    if (prefix.size() != 2 ||
        !std::all_of(prefix.begin(), prefix.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
        return false;
    if (neverUsed.find(prefix[0]) != std::string_view::npos ||
        neverUsed.find(prefix[1]) != std::string_view::npos || prefix[1] == 'O')
        return false;
    return std::find(withheld.begin(), withheld.end(), prefix) == withheld.end();
}

using TPrefix = std::array<char, 2>;

constexpr std::size_t CountAllocatedPrefixes() {
    std::size_t count = 0;
    for (char first = 'A'; first <= 'Z'; ++first)
        for (char second = 'A'; second <= 'Z'; ++second)
            count += IsAllocatedPrefix(std::string_view(TPrefix{first, second}.data(), 2)) ? 1 : 0;
    return count;
}

constexpr auto allocatedPrefixes = [] {
    std::array<TPrefix, CountAllocatedPrefixes()> prefixes{};
    std::size_t count = 0;
    for (char first = 'A'; first <= 'Z'; ++first)
        for (char second = 'A'; second <= 'Z'; ++second)
            if (IsAllocatedPrefix(std::string_view(TPrefix{first, second}.data(), 2)))
                prefixes[count++] = {first, second};
    return prefixes;
}();

TNumberText BritishNinoOf(std::string_view prefix, std::uint64_t digits, char suffix) {
    TNumberText digitText;
    digitText.Padded(digits, 6);
    TNumberText number;
    number.Put(prefix).Put(' ').Grouped(digitText.View(), {2, 2, 2}, ' ').Put(' ');
    return number.Put(suffix);
}

TNumberText DrawBritishNino(const TPerson&, const TBirth&, Random& random) {
    for (;;) {
        const std::array<char, 2> prefix = {static_cast<char>('A' + random.Below(26)),
                                            static_cast<char>('A' + random.Below(26))};
        const std::string_view prefixText(prefix.data(), prefix.size());
        if (!IsAllocatedPrefix(prefixText))
            continue;
        const std::uint64_t digits = random.Below(PowerOfTen(6));
        return BritishNinoOf(prefixText, digits, "ABCD"[random.Below(4)]);
    }
}

// The suffix letter does not tell people apart, so it is drawn.
constexpr std::uint64_t britishSerials = allocatedPrefixes.size() * 1000000;

TNumberText BritishNinoOfSerial(const TPerson&, const TBirth&, std::uint64_t serial, Random& random,
                                bool) {
    const TPrefix& prefix = allocatedPrefixes[serial / 1000000];
    return BritishNinoOf(std::string_view(prefix.data(), prefix.size()), serial % 1000000,
                         "ABCD"[random.Below(4)]);
}

} // namespace

extern constinit const TCountryRule BritishNino = {
    "National Insurance number", AnyBirthYear,          WithoutSyntheticSeries<DrawBritishNino>,
    BritishNinoOfSerial,         InAll(britishSerials),
};

} // namespace tavrinel::national_id

namespace tavrinel {

bool IsAllocatedInsurancePrefix(std::string_view prefix) {
    return national_id::IsAllocatedPrefix(prefix);
}

} // namespace tavrinel
