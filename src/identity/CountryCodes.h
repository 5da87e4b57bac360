#pragma once

// Tables by country code, read without comparing strings.

#include <array>
#include <cstddef>
#include <string_view>

namespace tavrinel {

// A country code of two capital letters as a number below CountryCodeCount,
// for tables by country; -1 for anything else.
constexpr int CountryCodeCount = 26 * 26;
constexpr int CountryCodeIndex(std::string_view countryIso) {
    if (countryIso.size() != 2 || countryIso[0] < 'A' || countryIso[0] > 'Z' ||
        countryIso[1] < 'A' || countryIso[1] > 'Z')
        return -1;
    return (countryIso[0] - 'A') * 26 + (countryIso[1] - 'A');
}

template <typename Row> using TByCountryCode = std::array<const Row*, CountryCodeCount>;

// Each row of a table by its `country`, at compile time; a code given two
// rows does not compile.
template <typename Row, std::size_t Count>
constexpr TByCountryCode<Row> ByCountryCode(const std::array<Row, Count>& rows) {
    TByCountryCode<Row> byCode{};
    for (const Row& row : rows) {
        const Row*& slot = byCode[static_cast<std::size_t>(CountryCodeIndex(row.country))];
        if (slot != nullptr)
            throw "two rows for one country code";
        slot = &row;
    }
    return byCode;
}

// The row of `countryIso`; nothing for a code without one.
template <typename Row>
const Row* FindByCountryCode(const TByCountryCode<Row>& byCode, std::string_view countryIso) {
    const int index = CountryCodeIndex(countryIso);
    return index < 0 ? nullptr : byCode[static_cast<std::size_t>(index)];
}

} // namespace tavrinel
