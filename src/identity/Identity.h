#pragma once

#include <QDate>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavrinel {

class Random;

// The local part of an e-mail address made from a romanised given name and
// surname: "first.last", "firstlast", "f.last" or "first_last", with or
// without two digits, the pattern drawn from `random`. Either part may be
// empty (a name with no Latin letters); the result never is.
std::string EmailLocalPart(std::string_view given, std::string_view surname, Random& random);
// The same, appended to `out`.
void AppendEmailLocalPart(std::string& out, std::string_view given, std::string_view surname,
                          Random& random);

// The same with `number`, in at least two digits, where the drawn digits
// would stand: distinct numbers give distinct local parts whatever the names.
void AppendNumberedEmailLocalPart(std::string& out, std::string_view given,
                                  std::string_view surname, Random& random, std::uint64_t number);

// One of the domains reserved for examples, so that no message can ever
// reach a real mailbox.
std::string_view ExampleDomain(Random& random);

struct TAgeRange {
    int min = 18;
    int max = 80;
};

// "MIN-MAX" with whole numbers 0 <= MIN <= MAX <= 120; nothing for anything else.
std::optional<TAgeRange> ParseAgeRange(std::string_view text);

// Whole years completed on `asOf` by someone born on `birth`; a person born on
// 29 February completes a year on 1 March in common years.
int AgeOn(QDate birth, QDate asOf);

// Draws birth dates uniformly among the days that give an age within the
// range on the as-of date.
class TBirthDateDrawer {
public:
    TBirthDateDrawer(TAgeRange ages, QDate asOf);
    QDate Draw(Random& random) const;
    QDate AsOf() const { return asOf_; }
    QDate Earliest() const { return QDate::fromJulianDay(first_); }
    QDate Latest() const { return QDate::fromJulianDay(last_); }

private:
    QDate asOf_;
    qint64 first_ = 0;
    qint64 last_ = 0;
};

} // namespace tavrinel
