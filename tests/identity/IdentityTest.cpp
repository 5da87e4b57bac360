/*
 * Tests identity helpers. TAsciiTransliterator reduces names of any script to lower-case ASCII
 * words, and EmailLocalPart with ExampleDomain builds addresses from those words. TBirthDateDrawer
 * turns an age range and an as-of date into a window of birth dates, and ParseAgeRange accepts
 * only strict min-max text. ToE164 and E164ToNational convert phone numbers both ways. The email
 * test feeds transliterated words into the address builder, so it relies on the transliteration
 * results checked before it.
 */
#include "identity/Identity.h"

#include "generation/Random.h"
#include "identity/PhoneNumbers.h"
#include "identity/Transliteration.h"

#include <QRegularExpression>
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <set>

using namespace tavrinel;

namespace {

// One transliteration case; category only labels the failure message.
struct Romanisation {
    const char* category;
    const char* name;
    const char* ascii;
};

// Apostrophes, hyphens and spaces are dropped, not replaced, so O'Neill becomes oneill. Special
// letters expand, as ß to ss and Æ to ae.
TEST(TransliterationTest, NamesOfEveryScriptBecomeLowerCaseAsciiWords) {
    const Romanisation cases[] = {
        {"Icelandic", "Ólöf", "olof"},
        {"Icelandic", "Þórður", "thordur"},
        {"Icelandic", "Kristinsdóttir", "kristinsdottir"},
        {"Polish", "Stanisława", "stanislawa"},
        {"Polish", "Łukasz", "lukasz"},
        {"Czech", "Jiří", "jiri"},
        {"Czech", "Dvořák", "dvorak"},
        {"Vietnamese", "Nguyễn", "nguyen"},
        {"Vietnamese", "Đào", "dao"},
        {"Chechen", "Салман", "salman"},
        {"Chechen", "Ахмадов", "ahmadov"},
        {"German", "Weiß", "weiss"},
        {"Danish", "Søren", "soren"},
        {"Danish", "Ærø", "aero"},
        {"Hungarian", "Győző", "gyozo"},
        {"Chinese", "王", "wang"},
        {"Scottish", "O'Neill", "oneill"},
        {"French", "Jean-Luc", "jeanluc"},
        {"Greenlandish", "Ivalu Kâlêrak", "ivalukalerak"},
    };
    const TAsciiTransliterator transliterator;
    for (const Romanisation& c : cases)
        EXPECT_EQ(transliterator.ToAsciiWord(QString::fromUtf8(c.name)), c.ascii)
            << c.category << " " << c.name;
}

TEST(EmailTest, EveryPatternIsWellFormedAsciiOnAReservedDomain) {
    // One optional dot or underscore may join two runs of lower-case letters and digits, and only
    // the example.com, .net and .org domains are allowed.
    const QRegularExpression wellFormed(
        QStringLiteral("^[a-z0-9]+([._][a-z0-9]+)?@example\\.(com|net|org)$"));
    const TAsciiTransliterator transliterator;
    // The empty given name, the pair written in Han characters and the punctuation-only pair may
    // transliterate to little or nothing, yet every result must still match the pattern.
    const char* const names[][2] = {{"Ólöf", "Kristinsdóttir"},
                                    {"Stanisława", "Nowakowska"},
                                    {"王", "小明"},
                                    {"", "Nguyễn"},
                                    {"!!", "--"}};
    std::set<std::string> shapes;
    Random random(7);
    for (const auto& name : names) {
        const std::string given = transliterator.ToAsciiWord(QString::fromUtf8(name[0]));
        const std::string surname = transliterator.ToAsciiWord(QString::fromUtf8(name[1]));
        for (int i = 0; i < 200; ++i) {
            const std::string email =
                EmailLocalPart(given, surname, random) + "@" + std::string(ExampleDomain(random));
            EXPECT_TRUE(wellFormed.match(QString::fromStdString(email)).hasMatch()) << email;
            // Shapes are gathered only for the name whose words are olof and kristinsdottir, so
            // they can be compared with the literal forms below.
            if (given == "olof")
                shapes.insert(email.substr(0, email.find('@')));
        }
    }
    // Every pattern turns up, with and without digits.
    for (const char* expected :
         {"olof.kristinsdottir", "olofkristinsdottir", "o.kristinsdottir", "olof_kristinsdottir"}) {
        EXPECT_TRUE(shapes.count(expected)) << expected;
        // A shape two characters longer that starts with the base shape stands for the variant
        // with digits.
        EXPECT_TRUE(std::any_of(shapes.begin(), shapes.end(), [&](const std::string& shape) {
            return shape.size() == std::strlen(expected) + 2 && shape.rfind(expected, 0) == 0;
        })) << expected;
    }
}

// Earliest is the day after the birth date that makes someone max + 1 on the as-of date, and
// Latest is the date that makes them exactly min. For 2026-12-15 with 18 to 80, birth on
// 1945-12-15 gives age 81, so Earliest is 1945-12-16, and birth on 2008-12-15 gives exactly 18.
TEST(BirthDateTest, AgesStayInRangeOnTheAsOfDateLeapDaysIncluded) {
    struct Case {
        const char* asOf;
        TAgeRange ages;
        const char* earliest;
        const char* latest;
    };
    // On 2028-02-29 with age 4, birth on 2023-02-28 already gives 5, and 2023 has no 29 February,
    // so Earliest is 2023-03-01.
    const Case cases[] = {
        {"2026-12-15", {18, 80}, "1945-12-16", "2008-12-15"},
        {"2024-02-29", {0, 0}, "2023-03-01", "2024-02-29"},
        {"2025-02-28", {1, 1}, "2023-03-01", "2024-02-28"}, // born 29 Feb 2024: not 1 yet
        {"2025-03-01", {1, 1}, "2023-03-02", "2024-03-01"},
        {"2028-02-29", {4, 4}, "2023-03-01", "2024-02-29"},
        {"2026-01-01", {120, 120}, "1905-01-02", "1906-01-01"},
    };
    for (const Case& c : cases) {
        const QDate asOf = QDate::fromString(QString::fromLatin1(c.asOf), Qt::ISODate);
        const TBirthDateDrawer drawer(c.ages, asOf);
        EXPECT_EQ(drawer.Earliest().toString(Qt::ISODate), QString::fromLatin1(c.earliest))
            << c.asOf;
        EXPECT_EQ(drawer.Latest().toString(Qt::ISODate), QString::fromLatin1(c.latest)) << c.asOf;
        // These four checks pin both bounds: one day before Earliest is a year too old, and one
        // day after Latest is a year too young.
        EXPECT_EQ(AgeOn(drawer.Earliest(), asOf), c.ages.max) << c.asOf;
        EXPECT_EQ(AgeOn(drawer.Earliest().addDays(-1), asOf), c.ages.max + 1) << c.asOf;
        EXPECT_EQ(AgeOn(drawer.Latest(), asOf), c.ages.min) << c.asOf;
        EXPECT_EQ(AgeOn(drawer.Latest().addDays(1), asOf), c.ages.min - 1) << c.asOf;
        Random random(1);
        for (int i = 0; i < 500; ++i) {
            const QDate birth = drawer.Draw(random);
            ASSERT_GE(birth, drawer.Earliest());
            ASSERT_LE(birth, drawer.Latest());
        }
    }
}

TEST(BirthDateTest, OnlyWellFormedAgeRangesAreTaken) {
    // Rejected forms include a lone number, reversed bounds, a negative, a maximum above 120,
    // letters, a missing bound, extra characters on either side and a plus sign. Equal bounds and
    // 0-120 are accepted.
    for (const char* bad :
         {"", "18", "80-18", "-1-5", "18-121", "a-b", "18-", "18-80x", " 18-80", "+5-10"})
        EXPECT_FALSE(ParseAgeRange(bad)) << bad;
    EXPECT_EQ(ParseAgeRange("0-120")->min, 0);
    EXPECT_EQ(ParseAgeRange("30-30")->max, 30);
}

// Keeps only digits, so the round trip can be compared without regard to spaces, brackets or
// dashes.
QString DigitsOf(const QString& text) {
    QString digits;
    for (const QChar c : text) {
        if (c.isDigit())
            digits += c;
    }
    return digits;
}

TEST(PhoneNumberTest, NationalNumbersBecomeE164AndBack) {
    // An empty result means the number was refused: a US exchange starting with 1, a two-digit
    // German number, and an 018 number accepted for FI but not for SE.
    const char* const cases[][3] = {
        {"43 722 72 43", "PL", "+48437227243"},
        {"020 7307 5006", "GB", "+442073075006"},
        {"(02) 9374 4000", "AU", "+61293744000"},
        {"(212) 155-0100", "US", ""}, // no exchange begins with 1
        {"12", "DE", ""},
        {"018 23 456", "FI", "+3581823456"}, // Mariehamn, on Åland
        {"018 23 456", "SE", ""},
    };
    for (const auto& c : cases) {
        const std::string e164 = ToE164(c[0], c[1]);
        EXPECT_EQ(e164, c[2]) << c[0];
        // Only accepted numbers are converted back, and their digits must equal the input's. So
        // +442073075006 must return the digits 02073075006, trunk 0 included.
        if (!e164.empty()) {
            EXPECT_EQ(DigitsOf(QString::fromStdString(E164ToNational(e164))), DigitsOf(c[0]));
        }
    }
}

} // namespace
