/*
 * Checks the national identity numbers against rules worked by hand and against formats pinned per
 * register. Hungarian and Uruguayan check digits and British prefixes are tested on their own.
 * Drawn numbers are matched to regular expressions for century and sex markers, and Italian codes
 * are compared in full. Further tests hold that a seed always draws the same number, that
 * unencodable people are refused, and that the serial functions (NationalIdOfSerial,
 * NationalIdSerials) agree with DrawNationalId in their messages, bounds and year cycles.
 */
#include "identity/national_id/NationalIds.h"

#include "generation/Random.h"
#include "store/Errors.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <set>
#include <stdexcept>

using namespace tavrinel;

namespace {

// Every entry must have serials both real and synthetic, since the serial tests dereference
// NationalIdSerials for each without a check.
constexpr std::string_view allCountries[] = {
    "AT", "AU", "BE", "BR", "CA", "CH", "CY", "CZ", "DE", "DK", "EE", "ES", "FI", "FR", "GB",
    "GL", "HU", "IS", "IT", "NL", "NO", "NZ", "PL", "PT", "SE", "SI", "TN", "UY", "US", "ZA"};

// A place code for each country whose number is refused without one: FR, IT, BR and CA. Every
// other country gets an empty code.
std::string_view PlaceCodeFor(std::string_view iso) {
    if (iso == "FR")
        return "75056";
    if (iso == "IT")
        return "H501";
    if (iso == "BR")
        return "8";
    if (iso == "CA")
        return "4";
    return "";
}

// Everyone is mario rossi; only the country, birth date and sex vary.
TPerson Someone(std::string_view iso, QDate birth, TGender sex) {
    return {iso, birth, sex, "mario", "rossi", PlaceCodeFor(iso)};
}

TEST(NationalIdRulesTest, HungarianCheckDigitWeighsByTheBirthDate) {
    // Worked by hand from the published rule: digit i weighs i for people born
    // before 1997 and 11 - i after; a remainder of 10 is never issued.
    struct Case {
        const char* firstTen;
        QDate birth;
        std::optional<int> check;
    };
    // The check digit is the weighted sum modulo 11. For example, 119 is 10·11 + 9, so the first
    // case gives 9. In the fourth case, 109 leaves 10, so no digit is issued. Changing the
    // serial's last digit to 1 adds 1, making 110, which leaves 0.
    const Case cases[] = {
        {"1560522013", QDate(1956, 5, 22), 9},            // 1+10+18+0+25+12+14+0+9+30 = 119
        {"2961231200", QDate(1996, 12, 31), 5},           // 2+18+18+4+10+18+7+16+0+0 = 93
        {"1970315001", QDate(1997, 3, 15), 4},            // 10+81+56+0+18+5+20+0+0+1 = 191
        {"4031108000", QDate(2003, 11, 8), std::nullopt}, // 40+0+24+7+6+0+32 = 109
        {"4031108001", QDate(2003, 11, 8), 0},            // 110
    };
    for (const Case& c : cases)
        EXPECT_EQ(HungarianCheckDigit(c.firstTen, c.birth), c.check) << c.firstTen;
}

// The check is (10 − weighted sum mod 10) mod 10. For example, 148 gives 10 − 8 = 2 and 10 gives
// 0. Fewer than seven digits count as padded with leading zeros.
TEST(NationalIdRulesTest, UruguayanCheckDigitUsesWeights2987634) {
    struct Case {
        const char* digits;
        int check;
    };
    const Case cases[] = {
        {"1234567", 2}, // 2+18+24+28+30+18+28 = 148
        {"3456789", 4}, // 6+36+40+42+42+24+36 = 226
        {"987654", 9},  // six digits count as 0987654: 261
        {"1000002", 0}, // 2+8 = 10
    };
    for (const Case& c : cases)
        EXPECT_EQ(UruguayanCheckDigit(c.digits), c.check) << c.digits;
}

TEST(NationalIdRulesTest, BritishPrefixesFollowHmrcRules) {
    // O may open a prefix (OA) but not close one (AO). D, F, I, Q, U and V fail as first letters.
    // Some pairs, such as GB, NK, KN, TN, NT and ZZ, are refused although their letters are
    // allowed. Lower case and a single letter are refused too.
    const std::pair<const char*, bool> cases[] = {
        {"AB", true},  {"JG", true},  {"ZY", true},  {"OA", true},  {"DA", false}, {"FA", false},
        {"IA", false}, {"QA", false}, {"UA", false}, {"VA", false}, {"AD", false}, {"AV", false},
        {"AO", false}, {"BG", false}, {"GB", false}, {"NK", false}, {"KN", false}, {"TN", false},
        {"NT", false}, {"ZZ", false}, {"ab", false}, {"A", false}};
    for (const auto& [prefix, allocated] : cases)
        EXPECT_EQ(IsAllocatedInsurancePrefix(prefix), allocated) << prefix;

    // The printed form is two letters, three pairs of digits and a suffix A to D, separated by
    // spaces.
    const QRegularExpression printed(QStringLiteral("^([A-Z]{2}) \\d\\d \\d\\d \\d\\d [A-D]$"));
    Random random(11);
    std::set<char> suffixes;
    for (int i = 0; i < 2000; ++i) {
        const std::string number =
            DrawNationalId(Someone("GB", QDate(1980, 1, 1), TGender::Male), random, false).number;
        const auto match = printed.match(QString::fromStdString(number));
        ASSERT_TRUE(match.hasMatch()) << number;
        EXPECT_TRUE(IsAllocatedInsurancePrefix(match.captured(1).toStdString())) << number;
        suffixes.insert(number.back());
    }
    // Over 2000 draws, each of the four suffix letters must appear.
    EXPECT_EQ(suffixes, (std::set<char>{'A', 'B', 'C', 'D'}));
}

TEST(NationalIdTest, CenturyAndSexMarkersFollowEachRegister) {
    struct Case {
        const char* iso;
        QDate birth;
        TGender sex; // Male or Female
        bool synthetic;
        const char* pattern;
    };
    const TGender M = TGender::Male;
    const TGender F = TGender::Female;
    // The patterns pin the markers. Poland adds 20 to the month after 2000 (03 becomes 23).
    // Estonia's first digit is 4 for a woman born in the 1900s and 5 for a man born in the 2000s.
    // Czech women add 50 to the month, and births before 1954 get three final digits. Norway's
    // test series adds 80 to the month. Finland's test series starts the individual number with 9,
    // which real numbers never do.
    const Case cases[] = {
        {"PL", QDate(1905, 3, 7), M, false, "^050307\\d{3}[13579]\\d$"},
        {"PL", QDate(2005, 3, 7), F, false, "^052307\\d{3}[02468]\\d$"},
        {"DK", QDate(1930, 6, 15), F, false, "^150630-[0-3]\\d\\d[02468]$"},
        {"DK", QDate(1950, 6, 15), M, false, "^150650-[0-49]\\d\\d[13579]$"},
        {"GL", QDate(2005, 6, 15), M, false, "^150605-[4-9]\\d\\d[13579]$"},
        {"EE", QDate(1905, 1, 2), F, false, "^4050102\\d{4}$"},
        {"EE", QDate(2005, 1, 2), M, false, "^5050102\\d{4}$"},
        {"FI", QDate(1905, 1, 2), M, false, "^020105-(?!9)\\d\\d[13579][0-9A-Y]$"},
        {"FI", QDate(2005, 1, 2), F, false, "^020105A(?!9)\\d\\d[02468][0-9A-Y]$"},
        {"FI", QDate(2005, 1, 2), F, true, "^020105A9\\d[02468][0-9A-Y]$"},
        {"CZ", QDate(1953, 12, 31), F, false, "^536231/\\d{3}$"},
        {"CZ", QDate(1954, 1, 1), M, false, "^540101/\\d{4}$"},
        {"HU", QDate(1999, 12, 31), M, false, "^1-991231-\\d{4}$"},
        {"HU", QDate(2000, 1, 1), F, false, "^4-000101-\\d{4}$"},
        {"IS", QDate(1905, 1, 2), F, false, "^020105-\\d{3}9$"},
        {"IS", QDate(2005, 1, 2), F, false, "^020105-\\d{3}0$"},
        {"NO", QDate(1905, 1, 2), M, false, "^020105[0-4]\\d[13579]\\d\\d$"},
        {"NO", QDate(2005, 1, 2), F, false, "^020105[5-9]\\d[02468]\\d\\d$"},
        {"NO", QDate(2005, 1, 2), F, true, "^028105[5-9]\\d[02468]\\d\\d$"},
        {"SI", QDate(1905, 1, 2), M, false, "^020190550[0-4]\\d{3}$"},
        {"SI", QDate(2005, 1, 2), F, false, "^020100550[5-9]\\d{3}$"},
        {"SE", QDate(1905, 1, 2), M, false, "^19050102-\\d\\d[13579]\\d$"},
        {"ZA", QDate(1905, 1, 2), F, false, "^050102[0-4]\\d{3}08\\d$"},
        {"ZA", QDate(2005, 1, 2), M, false, "^050102[5-9]\\d{3}08\\d$"},
        {"BE", QDate(2005, 1, 2), M, false, "^05\\.01\\.02-\\d\\d[13579]\\.\\d\\d$"},
        {"FR", QDate(1985, 11, 2), F, false, "^2 85 11 75 056 \\d{3} \\d\\d$"},
    };
    // One Random serves every case, so each case's 50 draws follow those of the cases before it.
    Random random(3);
    for (const Case& c : cases) {
        const QRegularExpression expected(QString::fromUtf8(c.pattern));
        for (int i = 0; i < 50; ++i) {
            const std::string number =
                DrawNationalId(Someone(c.iso, c.birth, c.sex), random, c.synthetic).number;
            ASSERT_TRUE(expected.match(QString::fromStdString(number)).hasMatch())
                << c.iso << " " << c.birth.toString(Qt::ISODate).toStdString() << ": " << number;
        }
    }
}

TEST(NationalIdTest, ItalianCodeSpellsOutNamesDateSexAndComune) {
    // Published examples: Mario Rossi, and the female code in python-stdnum's documentation.
    struct Case {
        TPerson person;
        const char* code;
    };
    // Digits encode the year, and a month letter (B, T) follows. A woman's day is raised by 40:
    // the 1st becomes 41.
    const Case cases[] = {
        {{"IT", QDate(1985, 12, 10), TGender::Male, "mario", "rossi", "A562"}, "RSSMRA85T10A562S"},
        {{"IT", QDate(1983, 12, 1), TGender::Female, "chiara", "conti", "D969"},
         "CNTCHR83T41D969D"},
    };
    Random random(1);
    for (const Case& c : cases)
        EXPECT_EQ(DrawNationalId(c.person, random, false).number, c.code);

    // Four consonants skip the second; short names fill up with vowels, then X.
    const TPerson gianfranco{"IT", QDate(2001, 2, 3), TGender::Male, "gianfranco", "fo", "h501"};
    // The lower-case place code h501 comes out as H501. Only the first 15 characters are compared,
    // leaving out the check character.
    EXPECT_EQ(DrawNationalId(gianfranco, random, false).number.substr(0, 15), "FOXGFR01B03H501");
}

TEST(NationalIdTest, SameStateGivesSameNumberAndOnlyNorwayAndFinlandHaveTestSeries) {
    for (const std::string_view iso : allCountries) {
        const TPerson person = Someone(iso, QDate(1977, 8, 9), TGender::Female);
        std::set<std::string> numbers;
        for (std::uint64_t seed = 1; seed <= 20; ++seed) {
            // Three generators with one seed, so each call starts from the same state.
            Random first(seed), second(seed), synthetic(seed);
            const TNationalId id = DrawNationalId(person, first, false);
            EXPECT_EQ(DrawNationalId(person, second, false).number, id.number) << iso;
            EXPECT_FALSE(id.kind.empty()) << iso;
            const bool changed = DrawNationalId(person, synthetic, true).number != id.number;
            // The synthetic number differs from the real one exactly for the countries with a test
            // series.
            EXPECT_EQ(changed, HasSyntheticSeries(iso)) << iso;
            numbers.insert(id.number);
        }
        // The codice fiscale has no drawn part.
        EXPECT_EQ(numbers.size() > 1, iso != "IT") << iso;
    }
}

// Runs promise the same bytes for the same seed from one release to the
// next, so each country's draws must keep their order: one man born on a
// leap day, seed 2026, as earlier releases drew him.
TEST(NationalIdTest, ASeedDrawsTheNumbersItAlwaysDrew) {
    struct Case {
        std::string_view iso;
        bool synthetic;
        const char* number;
    };
    const Case cases[] = {
        {"AT", false, "5511 290284"},
        {"AU", false, "489 020 512"},
        {"BE", false, "84.02.29-651.63"},
        {"BR", false, "389.020.518-62"},
        {"CA", false, "489 020 511"},
        {"CH", false, "756.4389.0205.14"},
        {"CY", false, "08902051X"},
        {"CZ", false, "840229/0512"},
        {"DE", false, "66 239 180 546"},
        {"DK", false, "290284-0349"},
        {"EE", false, "38402290518"},
        {"ES", false, "47902051C"},
        {"FI", false, "290284-241S"},
        {"FI", true, "290284-9034"},
        {"FR", false, "1 84 02 75 056 155 57"},
        {"GB", false, "BP 73 47 34 C"},
        {"GL", false, "290284-0349"},
        {"HU", false, "1-840229-0514"},
        {"IS", false, "290284-7169"},
        {"IT", false, "RSSMRA84B29H501U"},
        {"NL", false, "4890.20.513"},
        {"NO", false, "29028410369"},
        {"NO", true, "29828410324"},
        {"NZ", false, "139-020-510"},
        {"PL", false, "84022941037"},
        {"PT", false, "289020514"},
        {"SE", false, "19840229-0137"},
        {"SI", false, "2902984500514"},
        {"TN", false, "03459346"},
        {"US", false, "672-36-3780"},
        {"UY", false, "3.902.051-0"},
        {"ZA", false, "8402297051088"},
    };
    for (const Case& c : cases) {
        // A fresh generator per case, so each pinned number depends only on its own country's
        // draws. Changing any table entry means a run's output changes for users with that seed.
        Random random(2026);
        const TPerson person{c.iso,   QDate(1984, 2, 29), TGender::Male, "mario",
                             "rossi", PlaceCodeFor(c.iso)};
        EXPECT_EQ(DrawNationalId(person, random, c.synthetic).number, c.number) << c.iso;
    }
}

TEST(NationalIdTest, RefusesWhatItCannotEncode) {
    Random random(5);
    const QDate birth(1980, 1, 1);
    // Covered here: an unknown country, France without a code or with code 2C004, Italy given a
    // French code, Brazil given letters, Canada without a code, and Poland before 1900.
    const TPerson cases[] = {
        {"XX", birth, TGender::Male, "", "", ""},
        {"FR", birth, TGender::Male, "", "", ""},
        {"FR", birth, TGender::Male, "", "", "2C004"},
        {"IT", birth, TGender::Male, "", "", "75056"},
        {"BR", birth, TGender::Male, "", "", "SP"},
        {"CA", birth, TGender::Male, "", "", ""},
        {"PL", QDate(1899, 12, 31), TGender::Male, "", "", ""},
        // Two digits cannot hold a year before 1.
        {"FR", QDate(-5, 6, 1), TGender::Male, "", "", "75056"},
    };
    // Only the error type is checked here; the messages are compared in
    // RefusesWithTheMessagesOfADraw.
    for (const TPerson& person : cases)
        EXPECT_THROW(DrawNationalId(person, random, false), TavrinelError)
            << person.countryIso << " " << person.placeCode;
}

} // namespace

// The message a call throws as TavrinelError; empty when it throws none.
template <typename Call> std::string RefusalOf(Call call) {
    // Any exception other than TavrinelError passes through to the caller.
    try {
        call();
    } catch (const TavrinelError& error) {
        return error.what();
    }
    return {};
}

// Besides the draw's refusals, the list adds a Danish birth in 2040. Each person gets a Random
// seeded afresh, then used for both the draw and the serial.
TEST(NationalIdSerialTest, RefusesWithTheMessagesOfADraw) {
    const QDate birth(1980, 1, 1);
    const TPerson cases[] = {
        {"XX", birth, TGender::Male, "", "", ""},
        {"FR", birth, TGender::Male, "", "", ""},
        {"FR", birth, TGender::Male, "", "", "2C004"},
        {"FR", QDate(-5, 6, 1), TGender::Male, "", "", "75056"},
        {"IT", birth, TGender::Male, "", "", "75056"},
        {"BR", birth, TGender::Male, "", "", "SP"},
        {"CA", birth, TGender::Male, "", "", ""},
        {"PL", QDate(1899, 12, 31), TGender::Male, "", "", ""},
        {"DK", QDate(2040, 1, 1), TGender::Female, "", "", ""},
    };
    for (const TPerson& person : cases) {
        Random random(5);
        const std::string drawn = RefusalOf([&] { return DrawNationalId(person, random, false); });
        EXPECT_FALSE(drawn.empty()) << person.countryIso << " " << person.placeCode;
        EXPECT_EQ(RefusalOf([&] { return NationalIdOfSerial(person, 0, random, false); }), drawn);
    }
    // An unknown country has no serials at all, rather than a count of zero.
    EXPECT_FALSE(NationalIdSerials("XX", false));

    // For every country, real and synthetic, count−1 is the last serial accepted. Asking for count
    // throws std::out_of_range, not TavrinelError.
    Random random(5);
    for (const std::string_view iso : allCountries)
        for (const bool synthetic : {false, true}) {
            const std::uint64_t count = NationalIdSerials(iso, synthetic)->count;
            const TPerson person = Someone(iso, QDate(1984, 2, 29), TGender::Female);
            EXPECT_NO_THROW(NationalIdOfSerial(person, count - 1, random, synthetic)) << iso;
            EXPECT_THROW(NationalIdOfSerial(person, count, random, synthetic), std::out_of_range)
                << iso;
        }
}

// A hundred years apart, a serial gives the same number exactly where the
// number holds only two digits of the year; elsewhere the date plays no part.
TEST(NationalIdSerialTest, TheYearCycleIsWhereTheNumberForgetsTheCentury) {
    for (const std::string_view iso : allCountries) {
        const TNationalIdSerials serials = *NationalIdSerials(iso, false);
        for (const std::uint64_t serial : {std::uint64_t{0}, serials.count - 1}) {
            // Same seed for both years. The third generator checks that a repeated call gives the
            // same number again.
            Random random1905(8), random2005(8), random2005Again(8);
            const TPerson in1905 = Someone(iso, QDate(1905, 3, 7), TGender::Male);
            const TPerson in2005 = Someone(iso, QDate(2005, 3, 7), TGender::Male);
            const std::string number1905 =
                NationalIdOfSerial(in1905, serial, random1905, false).number;
            const std::string number2005 =
                NationalIdOfSerial(in2005, serial, random2005, false).number;
            // Equal exactly when the number holds no birth date or keeps only two year digits.
            // Both ends of the serial range are tried.
            EXPECT_EQ(number1905 == number2005, !serials.perBirthDate || serials.yearCycle == 100)
                << iso << " " << serial << ": " << number1905 << " " << number2005;
            EXPECT_EQ(NationalIdOfSerial(in2005, serial, random2005Again, false).number, number2005)
                << iso;
        }
    }
}

TEST(NationalIdSerialTest, TheFirstItalianSerialIsTheCodeADrawGives) {
    const TPerson person{"IT", QDate(1985, 12, 10), TGender::Male, "mario", "rossi", "A562"};
    Random random(1);
    // Serial 0 must match DrawNationalId for the same person.
    EXPECT_EQ(NationalIdOfSerial(person, 0, random, false).number, "RSSMRA85T10A562S");
    // Every digit written as a letter, from the right, and the check character anew.
    EXPECT_EQ(NationalIdOfSerial(person, 127, random, false).number, "RSSMRAURTMLARSNL");
}
