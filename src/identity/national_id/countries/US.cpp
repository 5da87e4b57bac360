// United States: Social Security number (SSN), "AAA-GG-SSSS": an area, a
// group and a serial, with no check digit. Since 2011 numbers are assigned
// at random, but area 000, 666 and 900-999, group 00 and serial 0000 are
// never issued, nor the few numbers once printed in advertising.
// Source: the Social Security Administration (ssa.gov), "Social Security
// Number Randomization".

#include "identity/national_id/CountryRule.h"

namespace tavrinel::national_id {

namespace {

// Numbers once printed in advertising or wallets, never valid for a person.
constexpr std::array<std::string_view, 3> voidedSsns = {"078-05-1120", "457-55-5462",
                                                        "219-09-9999"};

TNumberText AmericanSsnOf(std::uint64_t area, std::uint64_t group, std::uint64_t serial) {
    TNumberText number;
    return number.Padded(area, 3).Put('-').Padded(group, 2).Put('-').Padded(serial, 4);
}

TNumberText DrawAmericanSsn(const TPerson&, const TBirth&, Random& random) {
    for (;;) {
        const std::uint64_t area = Between(random, 1, 899);
        if (area == 666)
            continue;
        // The serial is drawn before the group.
        const std::uint64_t serial = Between(random, 1, 9999);
        const std::uint64_t group = Between(random, 1, 99);
        const TNumberText number = AmericanSsnOf(area, group, serial);
        if (std::find(voidedSsns.begin(), voidedSsns.end(), number.View()) == voidedSsns.end())
            return number;
    }
}

// Areas 1-899 but 666, groups 1-99 and serials 1-9999, in that order of
// significance, bar the voided numbers.
constexpr std::uint64_t ssnAreas = 898;
constexpr std::uint64_t ssnGroups = 99;
constexpr std::uint64_t ssnSerials = 9999;

constexpr std::uint64_t SsnIndex(std::uint64_t area, std::uint64_t group, std::uint64_t serial) {
    return ((area < 666 ? area - 1 : area - 2) * ssnGroups + group - 1) * ssnSerials + serial - 1;
}

// The voided numbers' places in that order, ascending.
constexpr std::array<std::uint64_t, 3> voidedSsnIndices = {
    SsnIndex(78, 5, 1120), SsnIndex(219, 9, 9999), SsnIndex(457, 55, 5462)};

constexpr std::uint64_t americanSerials = ssnAreas * ssnGroups * ssnSerials - voidedSsns.size();

TNumberText AmericanSsnOfSerial(const TPerson&, const TBirth&, std::uint64_t serial) {
    std::uint64_t index = serial;
    for (const std::uint64_t voided : voidedSsnIndices)
        if (index >= voided)
            ++index;
    const std::uint64_t areaIndex = index / (ssnGroups * ssnSerials);
    return AmericanSsnOf(areaIndex < 665 ? areaIndex + 1 : areaIndex + 2,
                         index / ssnSerials % ssnGroups + 1, index % ssnSerials + 1);
}

} // namespace

extern constinit const TCountryRule AmericanSsn =
    PlainRule<DrawAmericanSsn, AmericanSsnOfSerial>("SSN", AnyBirthYear, InAll(americanSerials));

} // namespace tavrinel::national_id
