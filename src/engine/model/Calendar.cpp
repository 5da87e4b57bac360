/*
 * Converts between days since 1970-01-01, seconds since then and civil dates, and writes and reads
 * them as text. DaysOf and CivilDateOf do the arithmetic on 400-year eras, with each year starting
 * in March so that the leap day falls last. AppendDate and AppendTimestamp build on CivilDateOf
 * and AppendPadded. WrittenDate and WrittenSeconds read back the engine's own text with little
 * checking, while DayOfText and SecondOfText check the text fully through QDate and range checks.
 * DateOfDay and DayOfDate map the same day count onto QDate's Julian days.
 */
#include "Calendar.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace tavrinel::engine {

namespace {

// The Julian day number of 1970-01-01: adding it turns the engine's day count into QDate's, and
// subtracting it turns QDate's back.
constexpr std::int64_t EpochJulianDay = 2440588;

} // namespace

void AppendWhole(std::string& out, std::int64_t value) {
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

void AppendPadded(std::string& out, std::uint64_t value, int width) {
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    const auto length = static_cast<int>(result.ptr - digits);
    // Pads up to the width but never cuts: 7 at width 2 gives "07", and 12345 at width 4 gives
    // "12345".
    out.append(static_cast<std::size_t>(std::max(0, width - length)), '0');
    out.append(digits, result.ptr);
}

std::int64_t DaysOf(const TCivilDate& date) {
    // Months are counted from March, so January and February belong to the year before and the
    // leap day ends the counted year.
    const std::int64_t year = date.year - (date.month <= 2 ? 1 : 0);
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    // Gives the days from 1 March to the first of the month: March gives 0, and January, counted
    // as month 10, gives (1530 + 2) / 5 = 306.
    const std::int64_t dayOfYear =
        (153 * (date.month > 2 ? date.month - 3 : date.month + 9) + 2) / 5 + date.day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // Worked through for 1970-01-01: year 1969, era 4, yearOfEra 369, dayOfYear 306, dayOfEra
    // 135080, and 4 × 146097 + 135080 − 719468 = 0.
    return era * 146097 + dayOfEra - 719468;
}

TCivilDate CivilDateOf(std::int64_t days) {
    // The inverse of DaysOf: 0 becomes 719468, giving era 4, dayOfEra 135080, yearOfEra 369,
    // dayOfYear 306 and shifted 10, so month 1, day 1 and year 369 + 1600 + 1 = 1970.
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    // Subtracting and adding the counts of leap-day cycles lets one division by 365 give the year
    // within the era, even on the era's last day.
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t shifted = (5 * dayOfYear + 2) / 153;
    const auto day = static_cast<int>(dayOfYear - (153 * shifted + 2) / 5 + 1);
    const auto month = static_cast<int>(shifted < 10 ? shifted + 3 : shifted - 9);
    return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

void AppendDate(std::string& out, std::int64_t days) {
    const TCivilDate date = CivilDateOf(days);
    AppendPadded(out, static_cast<std::uint64_t>(date.year), 4);
    out += '-';
    AppendPadded(out, static_cast<std::uint64_t>(date.month), 2);
    out += '-';
    AppendPadded(out, static_cast<std::uint64_t>(date.day), 2);
}

void AppendTimestamp(std::string& out, std::int64_t seconds) {
    // Division truncates toward zero, so a negative time moves back one day: −1 gives day −1 and
    // 86399 seconds, which is 1969-12-31 23:59:59.
    std::int64_t days = seconds / SecondsPerDay;
    std::int64_t inDay = seconds % SecondsPerDay;
    if (inDay < 0) {
        inDay += SecondsPerDay;
        --days;
    }
    AppendDate(out, days);
    out += ' ';
    AppendPadded(out, static_cast<std::uint64_t>(inDay / 3600), 2);
    out += ':';
    AppendPadded(out, static_cast<std::uint64_t>(inDay / 60 % 60), 2);
    out += ':';
    AppendPadded(out, static_cast<std::uint64_t>(inDay % 60), 2);
}

std::int64_t DigitsValue(std::string_view text, std::size_t at, std::size_t count) {
    std::int64_t value = 0;
    // The parse result is ignored, so text that is not digits leaves 0.
    std::from_chars(text.data() + at, text.data() + at + count, value);
    return value;
}

std::optional<TCivilDate> WrittenDate(std::string_view text) {
    const auto digits = [&](std::size_t at, std::size_t count, auto& value) {
        const auto [end, error] =
            std::from_chars(text.data() + at, text.data() + at + count, value);
        return error == std::errc() && end == text.data() + at + count;
    };
    // Checks only the shape and that each part is digits, not that the day exists, so "2024-13-40"
    // is returned as read.
    TCivilDate date;
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !digits(0, 4, date.year) ||
        !digits(5, 2, date.month) || !digits(8, 2, date.day))
        return std::nullopt;
    return date;
}

std::int64_t WrittenSeconds(std::string_view text) {
    std::int64_t seconds =
        DaysOf({DigitsValue(text, 0, 4), static_cast<int>(DigitsValue(text, 5, 2)),
                static_cast<int>(DigitsValue(text, 8, 2))}) *
        SecondsPerDay;
    // Text without the time part, as in "YYYY-MM-DD", counts as midnight.
    if (text.size() >= 19)
        seconds += DigitsValue(text, 11, 2) * 3600 + DigitsValue(text, 14, 2) * 60 +
                   DigitsValue(text, 17, 2);
    return seconds;
}

std::optional<std::int64_t> DayOfText(std::string_view text) {
    const std::optional<QDate> date = ParseIsoDate(text);
    if (!date)
        return std::nullopt;
    return DayOfDate(*date);
}

std::optional<std::int64_t> SecondOfText(std::string_view text) {
    // Text shorter than ten characters reaches ParseIsoDate still short and is refused there.
    const std::optional<std::int64_t> day = DayOfText(text.substr(0, 10));
    if (!day)
        return std::nullopt;
    if (text.size() == 10)
        return *day * SecondsPerDay;
    if (text.size() != 19 || (text[10] != ' ' && text[10] != 'T') || text[13] != ':' ||
        text[16] != ':')
        return std::nullopt;
    // Each two-digit part must parse whole and lie between 0 and limit, so a 60th second or
    // "24:00:00" is refused.
    const auto part = [&](std::size_t at, int limit) -> std::optional<std::int64_t> {
        std::int64_t value = 0;
        const auto [end, error] = std::from_chars(text.data() + at, text.data() + at + 2, value);
        if (error != std::errc() || end != text.data() + at + 2 || value < 0 || value > limit)
            return std::nullopt;
        return value;
    };
    const auto hours = part(11, 23), minutes = part(14, 59), seconds = part(17, 59);
    if (!hours || !minutes || !seconds)
        return std::nullopt;
    return *day * SecondsPerDay + *hours * 3600 + *minutes * 60 + *seconds;
}

std::optional<QDate> ParseIsoDate(std::string_view text) {
    // Qt also reads shorter forms such as "2024-1-5"; only the full one counts.
    if (text.size() != 10)
        return std::nullopt;
    const QDate date = QDate::fromString(
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), Qt::ISODate);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::string IsoDate(QDate date) {
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day); // one calendar conversion, not three
    // Years that do not fit four digits go through snprintf, which keeps the sign and any extra
    // digits.
    if (year < 0 || year > 9999) {
        char text[32];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
        return text;
    }
    // Written by hand: a million birth dates through snprintf cost more than
    // drawing them.
    const char text[] = {char('0' + year / 1000),
                         char('0' + year / 100 % 10),
                         char('0' + year / 10 % 10),
                         char('0' + year % 10),
                         '-',
                         char('0' + month / 10),
                         char('0' + month % 10),
                         '-',
                         char('0' + day / 10),
                         char('0' + day % 10)};
    return std::string(text, sizeof text);
}

// Day 0 is 1970-01-01 here, as it is for DaysOf.
QDate DateOfDay(std::int64_t days) {
    return QDate::fromJulianDay(days + EpochJulianDay);
}

std::int64_t DayOfDate(QDate date) {
    return date.toJulianDay() - EpochJulianDay;
}

} // namespace tavrinel::engine
