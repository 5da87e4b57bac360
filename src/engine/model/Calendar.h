#pragma once

// The engine's one calendar: dates as days since 1970-01-01 and times as
// seconds since then, in the proleptic Gregorian calendar, and their text,
// "YYYY-MM-DD" and "YYYY-MM-DD HH:MM:SS", as every output writes them.

#include <QDate>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavrinel::engine {

inline constexpr std::int64_t SecondsPerDay = 86400;

struct TCivilDate {
    std::int64_t year = 1970;
    int month = 1;
    int day = 1;
};

std::int64_t DaysOf(const TCivilDate& date);
TCivilDate CivilDateOf(std::int64_t days);

void AppendDate(std::string& out, std::int64_t days);
void AppendTimestamp(std::string& out, std::int64_t seconds);

// A whole number in its shortest digits, and with at least `width` digits,
// padded with zeros.
void AppendWhole(std::string& out, std::int64_t value);
void AppendPadded(std::string& out, std::uint64_t value, int width);

// The value of the `count` digits of `text` from `at`, which the caller
// knows are digits.
std::int64_t DigitsValue(std::string_view text, std::size_t at, std::size_t count);

// A date as the engine writes it, read back; nothing for text of another
// shape (an empty value).
std::optional<TCivilDate> WrittenDate(std::string_view text);
// A date or time as the engine writes them, in seconds.
std::int64_t WrittenSeconds(std::string_view text);

// A day that exists, written exactly "YYYY-MM-DD"; nothing for anything else.
std::optional<std::int64_t> DayOfText(std::string_view text);
// The same, or a time "YYYY-MM-DD HH:MM:SS" (or with a T between), in seconds.
std::optional<std::int64_t> SecondOfText(std::string_view text);

// The same for QDate, the birth dates' type.
std::optional<QDate> ParseIsoDate(std::string_view text);
std::string IsoDate(QDate date);
QDate DateOfDay(std::int64_t days);
std::int64_t DayOfDate(QDate date);

} // namespace tavrinel::engine
