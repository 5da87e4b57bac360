/*
 * Builds e-mail local parts from romanised names, picks a reserved example domain, parses age
 * ranges and draws birth dates. The e-mail functions share AppendJoinedNames and draw from Random
 * in a fixed order, pattern first. TBirthDateDrawer bisects once, in its constructor, for the
 * first and last birth days that give an age in range, and each Draw then picks uniformly between
 * them.
 */
#include "Identity.h"

#include "generation/Random.h"

#include <array>
#include <charconv>
#include <cstdio>

namespace tavrinel {

namespace {

enum class EmailPattern { FirstDotLast, FirstLast, InitialDotLast, FirstUnderscoreLast };

// For "anna" and "berg" the four patterns give "anna.berg", "annaberg", "a.berg" and "anna_berg".
// With one part empty the other stands alone whatever the pattern, and with both empty nothing is
// appended.
void AppendJoinedNames(std::string& out, EmailPattern pattern, std::string_view given,
                       std::string_view surname) {
    if (given.empty() || surname.empty()) {
        out += given.empty() ? surname : given;
        return;
    }
    switch (pattern) {
    case EmailPattern::FirstDotLast:
        out.append(given).append(1, '.').append(surname);
        return;
    case EmailPattern::FirstLast:
        out.append(given).append(surname);
        return;
    case EmailPattern::InitialDotLast:
        out.append(given.substr(0, 1)).append(1, '.').append(surname);
        return;
    case EmailPattern::FirstUnderscoreLast:
        break;
    }
    out.append(given).append(1, '_').append(surname);
}

bool ParseWholeNumber(std::string_view text, int& value) {
    if (text.empty())
        return false;
    // from_chars takes no leading '+' or spaces and fails on overflow; the end check rejects
    // trailing text such as "18a".
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

} // namespace

std::string EmailLocalPart(std::string_view given, std::string_view surname, Random& random) {
    std::string local;
    AppendEmailLocalPart(local, given, surname, random);
    return local;
}

void AppendEmailLocalPart(std::string& out, std::string_view given, std::string_view surname,
                          Random& random) {
    const auto pattern = static_cast<EmailPattern>(random.Below(4));
    const bool withDigits = random.Below(2) == 1;
    const std::size_t start = out.size();
    AppendJoinedNames(out, pattern, given, surname);
    if (out.size() == start)
        out += "user";
    if (withDigits) {
        const auto digits = random.Below(100);
        out += static_cast<char>('0' + digits / 10);
        out += static_cast<char>('0' + digits % 10);
    }
}

void AppendNumberedEmailLocalPart(std::string& out, std::string_view given,
                                  std::string_view surname, Random& random, std::uint64_t number) {
    const auto pattern = static_cast<EmailPattern>(random.Below(4));
    const std::size_t start = out.size();
    AppendJoinedNames(out, pattern, given, surname);
    if (out.size() == start)
        out += "user";
    // The number must be the whole run of digits at the end to tell it apart.
    if (out.back() >= '0' && out.back() <= '9')
        out += '_';
    // Numbers below 10 get a leading zero, so 3 gives "03". With the underscore above, a name
    // ending in a digit such as "x9" and number 12 gives "x9_12".
    if (number < 10)
        out += '0';
    out += std::to_string(number);
}

std::string_view ExampleDomain(Random& random) {
    static constexpr std::array<std::string_view, 3> Domains = {"example.com", "example.net",
                                                                "example.org"};
    return Domains[random.Below(Domains.size())];
}

std::optional<TAgeRange> ParseAgeRange(std::string_view text) {
    // Only the first dash splits, so "0--5" reads a maximum of -5, which the min > max test
    // rejects. "18-80" gives 18 and 80, and "30" gives nothing.
    const auto dash = text.find('-');
    if (dash == std::string_view::npos)
        return std::nullopt;
    TAgeRange range;
    if (!ParseWholeNumber(text.substr(0, dash), range.min) ||
        !ParseWholeNumber(text.substr(dash + 1), range.max))
        return std::nullopt;
    if (range.min < 0 || range.max > 120 || range.min > range.max)
        return std::nullopt;
    return range;
}

int AgeOn(QDate birth, QDate asOf) {
    int bornYear = 0, bornMonth = 0, bornDay = 0, year = 0, month = 0, day = 0;
    birth.getDate(&bornYear, &bornMonth, &bornDay);
    asOf.getDate(&year, &month, &day);
    // Someone born on 29 February has not had the birthday on 28 February (same month, earlier
    // day) but has on 1 March (later month).
    const bool hadBirthday = month > bornMonth || (month == bornMonth && day >= bornDay);
    return year - bornYear - (hadBirthday ? 0 : 1);
}

TBirthDateDrawer::TBirthDateDrawer(TAgeRange ages, QDate asOf) : asOf_(asOf) {
    // AgeOn falls as the birth date moves later, so the days that give an
    // age in range form one run; find its ends by bisection.
    const qint64 today = asOf.toJulianDay();
    const auto firstDayWhere = [](qint64 low, qint64 high, auto&& holds) {
        while (low < high) {
            const qint64 middle = low + (high - low) / 2;
            if (holds(middle))
                high = middle;
            else
                low = middle + 1;
        }
        return low;
    };
    // At farBack the age is at least max + 1, so the first search's condition fails there, while
    // on today (age 0) it holds.
    const qint64 farBack = today - 366LL * (ages.max + 2);
    first_ = firstDayWhere(farBack, today, [&](qint64 day) {
        return AgeOn(QDate::fromJulianDay(day), asOf) <= ages.max;
    });
    // The search runs to today + 1 so that with min 0 no day qualifies and last_ ends on today.
    // Otherwise last_ is the day before the first birth day too young for min.
    last_ = firstDayWhere(
                farBack, today + 1,
                [&](qint64 day) { return AgeOn(QDate::fromJulianDay(day), asOf) < ages.min; }) -
            1;
}

QDate TBirthDateDrawer::Draw(Random& random) const {
    // Both ends are included, so ages 18-18 give a span of about a year of days.
    const auto span = static_cast<std::uint64_t>(last_ - first_ + 1);
    return QDate::fromJulianDay(first_ + static_cast<qint64>(random.Below(span)));
}

} // namespace tavrinel
