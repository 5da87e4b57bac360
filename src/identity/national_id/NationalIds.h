#pragma once

#include "generation/Selection.h"

#include <QDate>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavrinel {

class Random;

struct TPerson {
    std::string_view countryIso;   // ISO 3166-1 alpha-2 of the address's country, e.g. "PL"
    QDate birthDate;               // always valid
    TGender sex;                   // Male or Female
    std::string_view givenAscii;   // romanised, lowercase a-z0-9 only (may be empty)
    std::string_view surnameAscii; // same
    // FR: INSEE commune code ("75056", "2A004"); IT: Belfiore cadastral code ("H501");
    // BR: fiscal region digit ("8"); CA: SIN first digit ("4"); empty elsewhere.
    std::string_view placeCode;
};

struct TNationalId {
    std::string number;    // in the usual printed form
    std::string_view kind; // e.g. "PESEL", "personnummer", "SSN", "NIR", "codice fiscale"
};

// The national identity number of the person's country, valid under its public
// rules and agreeing with the birth date, sex, name and place wherever the
// number encodes them. Draws only from `random`: the same inputs and state give
// the same number. With `synthetic`, countries that reserve a series for test
// persons draw only from it; the flag changes nothing elsewhere.
// Throws TavrinelError, with the message to show, for a country without
// a known number, a missing or malformed place code where one is needed, or a
// birth year outside 1900 to 2039 in a number that encodes it.
TNationalId DrawNationalId(const TPerson& person, Random& random, bool synthetic);

// For runs whose numbers must all differ: the numbers a country gives by serial.
struct TNationalIdSerials {
    // Distinct numbers per birth date when the number carries the date, else in all,
    // for any one sex, name and place.
    std::uint64_t count = 0;
    // The number carries the birth date: the engine then takes the date from the serial too.
    bool perBirthDate = false;
    // Years apart at which the same day and serial give the same number: 100 where only a
    // two-digit year tells the date and nothing tells the century; 0 where every year differs
    // (within the years the country's numbers can be drawn for).
    int yearCycle = 0;
};

// Nothing for a country without a known number.
std::optional<TNationalIdSerials> NationalIdSerials(std::string_view countryIso, bool synthetic);

// The country whose register numbers the people of `countryIso`: Denmark
// for Greenland, whose people are in Denmark's CPR register; elsewhere (and
// for a country without a known number) the country itself. The numbers of
// one register come from one space.
std::string_view NationalIdRegister(std::string_view countryIso);

// The number of serial `serial` (< count): valid under the same public rules as
// DrawNationalId's numbers and agreeing with the person (birth date, sex, names,
// place) in the same way, with the same errors. Equal numbers mean equal serials
// (and, with perBirthDate, equal birth dates within a yearCycle), whatever the
// two persons' sex, names and place; and the numbers of two registers never
// read the same, though some are written alike (Iceland's kennitala and
// Denmark's CPR-nummer): of such, one register leaves out by serial what the
// other's could be. What the number does not tell apart (a
// British suffix letter) is drawn from `random`. Throws std::out_of_range for a
// serial beyond the count.
TNationalId NationalIdOfSerial(const TPerson& person, std::uint64_t serial, Random& random,
                               bool synthetic);
// The birth years a country's number can be drawn for: numbers that encode the
// century know 1900 to 2039 only, a number with a two-digit year any year from
// 1 on. Limits set wide apart for a number that holds no birth year.
struct TBirthYears {
    int first;
    int last;
};
inline constexpr TBirthYears AnyBirthYear = {-1000000, 1000000};
// AnyBirthYear, too, for a country without a known number.
TBirthYears NationalIdBirthYears(std::string_view countryIso);

// True for Norway and Finland, whose registers keep a series for test persons.
bool HasSyntheticSeries(std::string_view countryIso);

// The rules below are published separately from any library check, so they are
// exposed for their worked examples.

// The eleventh digit of a Hungarian personal identification number from its
// first ten, weighted one way for people born before 1997 and the other way
// after; nothing when the serial can never be issued (the remainder is 10).
std::optional<int> HungarianCheckDigit(std::string_view firstTenDigits, QDate birthDate);

// The check digit of a Uruguayan cédula from its (up to) seven digits.
int UruguayanCheckDigit(std::string_view digits);

// Whether HMRC allocates National Insurance numbers with this two-letter prefix.
bool IsAllocatedInsurancePrefix(std::string_view prefix);

} // namespace tavrinel
