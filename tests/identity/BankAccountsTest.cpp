/*
 * Tests bank account generation per country. IBAN and national check digits are checked against
 * published examples, and numbers no check digit can complete are refused. It covers the kind and
 * printed form DrawBankAccount gives each country, reproducibility from a seed, and the error
 * texts for unusable bank codes. It also checks the serial numbering in which BankAccountOfSerial
 * maps each serial at each bank to a distinct account. The last test writes every serial account
 * as a JSON line and, when python-stdnum is installed, has an external checker validate them.
 */
#include "identity/bank/BankAccounts.h"

#include "StdnumChecker.h"
#include "generation/Random.h"
#include "store/Errors.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace tavrinel;

namespace {

// Examples the IBAN registry and the national registers publish.
TEST(BankAccountsTest, IbanCheckDigitsMatchPublishedExamples) {
    const struct {
        const char* iban;
    } cases[] = {
        {"DE89370400440532013000"},
        {"GB29NWBK60161331926819"},
        {"FR1420041010050500013M02606"},
        {"NL91ABNA0417164300"},
        {"BE68539007547034"},
        {"NO9386011117947"},
        {"IT60X0542811101000000123456"},
        {"CH9300762011623852957"},
        {"BR1800360305000010009795493C1"},
        {"TN5910006035183598478831"},
        {"IS140159260076545510730339"},
        {"PL61109010140000071219812874"},
    };
    for (const auto& c : cases) {
        const std::string iban = c.iban;
        // The country and the BBAN after the four-character prefix go in, and the two digits at
        // positions 2 and 3 must come back. For DE89370400440532013000, DE with 370400440532013000
        // must give 89.
        EXPECT_EQ(IbanCheckDigits(iban.substr(0, 2), iban.substr(4)), iban.substr(2, 2)) << iban;
    }
}

// Each published BBAN with its national check digits blanked gets them back.
TEST(BankAccountsTest, NationalCheckDigitsMatchPublishedExamples) {
    // Each ? marks a position the function fills with a check character. A BBAN with no ? comes
    // back unchanged, as the DE row shows.
    const struct {
        const char* country;
        const char* blanked;
        const char* expected;
    } cases[] = {
        {"BE", "5390075470??", "539007547034"},
        {"CZ", "0800000019200014539?", "08000000192000145399"},
        {"EE", "220022102014568?", "2200221020145685"},
        {"ES", "21000418??0200051332", "21000418450200051332"},
        {"FI", "1234560000078?", "12345600000785"},
        {"FR", "20041010050500013M026??", "20041010050500013M02606"},
        {"HU", "1177301?111110180000000?", "117730161111101800000000"},
        {"IS", "01592600765455107303?9", "0159260076545510730339"},
        {"IT", "?0542811101000000123456", "X0542811101000000123456"},
        {"NL", "ABNA041716430?", "ABNA0417164300"},
        {"NO", "8601111794?", "86011117947"},
        {"PT", "0002012312345678901??", "000201231234567890154"},
        {"SI", "2633000120390??", "263300012039086"},
        {"TN", "100060351835984788??", "10006035183598478831"},
        {"DE", "370400440532013000", "370400440532013000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WithNationalCheckDigits(c.country, c.blanked), c.expected) << c.country;
}

// A mod 11 remainder of 1 leaves no digit: such numbers are never issued.
TEST(BankAccountsTest, NumbersNoCheckDigitCanCompleteAreRefused) {
    // Refusal is reported as std::nullopt, not as an exception.
    EXPECT_EQ(WithNationalCheckDigits("NO", "0000000300?"), std::nullopt);
    EXPECT_EQ(WithNationalCheckDigits("NL", "ABNA000000006?"), std::nullopt);
}

// Each form is anchored to the whole number, so the bank code must sit in place and nothing may
// follow it. Random parts are matched only by character class and count.
TEST(BankAccountsTest, EachCountryGetsItsOwnKindAndPrintedForm) {
    const struct {
        const char* country;
        const char* code;
        const char* kind;
        const char* form;
    } cases[] = {
        {"US", "021000021", "ABA", R"(021000021 \d{8,12})"},
        {"CA", "003", "CPA", R"(\d{5}-003 \d{7})"},
        {"AU", "062-000", "BSB", R"(062-000 \d{6,9})"},
        {"NZ", "12-3140", "NZ", R"(12-3140-0\d{6}-0[0-3])"},
        {"ZA", "250655", "UBC", R"(250655 \d{10})"},
        {"UY", "001", "BCU", R"(001 \d{10})"},
        {"DE", "10070000", "IBAN", R"(DE\d\d10070000\d{10})"},
        {"NL", "INGB", "IBAN", R"(NL\d\dINGB\d{10})"},
        {"GB", "NWBK601613", "IBAN", R"(GB\d\dNWBK601613\d{8})"},
        {"IT", "03069", "IBAN", R"(IT\d\d[A-Z]03069\d{17})"},
        {"IS", "0101", "IBAN", R"(IS\d\d010126\d{6}[0-3]\d[01]\d\d{5}9)"},
        {"BR", "00000000", "IBAN", R"(BR\d\d00000000\d{15}C1)"},
        {"EE", "22", "IBAN", R"(EE\d\d220022\d{10})"},
    };
    // One generator serves every country in turn, so the exact digits depend on the order of rows;
    // only kind and form are checked.
    Random random(7);
    for (const auto& c : cases) {
        const QRegularExpression form(QRegularExpression::anchoredPattern(c.form));
        for (int i = 0; i < 50; ++i) {
            // With a single code in the list, every draw uses that bank.
            const TBankAccount account = DrawBankAccount(c.country, {c.code}, random);
            EXPECT_EQ(account.kind, c.kind) << c.country;
            EXPECT_TRUE(form.match(QString::fromStdString(account.number)).hasMatch())
                << c.country << ": " << account.number;
        }
    }
}

TEST(BankAccountsTest, TheSameSeedDrawsTheSameAccounts) {
    const std::vector<std::string> codes = {"0049", "0182", "2100"};
    // Twenty ES draws across three banks must repeat exactly for seed 42 and differ for seed 43,
    // so the draws depend on the seed passed in.
    const auto draw = [&](std::uint64_t seed) {
        Random random(seed);
        std::vector<std::string> numbers;
        for (int i = 0; i < 20; ++i)
            numbers.push_back(DrawBankAccount("ES", codes, random).number);
        return numbers;
    };
    EXPECT_EQ(draw(42), draw(42));
    EXPECT_NE(draw(42), draw(43));
}

// Runs promise the same bytes for the same seed from one release to the
// next: seed 2026 at one bank of each country, as earlier releases drew it.
TEST(BankAccountsTest, ASeedDrawsTheAccountsItAlwaysDrew) {
    const struct {
        const char* country;
        const char* code;
        const char* account;
    } cases[] = {
        {"AT", "20111", "AT532011114619670430"},
        {"AU", "062-000", "062-000 4619670"},
        {"BE", "001", "BE84001146196759"},
        {"BR", "00000000", "BR9600000000146196704302715C1"},
        {"CA", "003", "14619-003 6704302"},
        {"CH", "00230", "CH7300230146196704302"},
        {"CY", "002", "CY49002146196704302715173768"},
        {"CZ", "0800", "CZ4408000000001461967040"},
        {"DE", "10070000", "DE50100700001461967043"},
        {"DK", "0040", "DK5900401461967043"},
        {"EE", "22", "EE472200221461967040"},
        {"ES", "0049", "ES1400491461539670430271"},
        {"FI", "100", "FI2210014619670432"},
        {"FR", "30004", "FR7630004146196704302715178"},
        {"GB", "NWBK601613", "GB14NWBK60161314619670"},
        {"GL", "6471", "GL7464711461967043"},
        {"HU", "117", "HU33117146119670430271517376"},
        {"IS", "0101", "IS210101262715171602968289"},
        {"IT", "03069", "IT81L0306914619670430271517"},
        {"NL", "INGB", "NL88INGB3027151738"},
        {"NO", "1503", "NO1615031461968"},
        {"NZ", "01-0102", "01-0102-0724309-02"},
        {"PL", "10201026", "PL83102010261461967043027151"},
        {"PT", "0035", "PT50003514619670430271522"},
        {"SE", "800", "SE4380014619670430271517"},
        {"SI", "02010", "SI56020101461967088"},
        {"TN", "08", "TN5908146196704302715188"},
        {"US", "021000021", "021000021 461967043"},
        {"UY", "001", "001 1461967043"},
        {"ZA", "632005", "632005 1461967043"},
    };
    for (const auto& c : cases) {
        // A fresh Random per country keeps each row independent of the others, so rows can be
        // added or reordered without changing the expected accounts.
        Random random(2026);
        EXPECT_EQ(DrawBankAccount(c.country, {c.code}, random).number, c.account) << c.country;
    }
}

// DrawBankAccount and BankAccountOfSerial must both throw TavrinelError with the same text. The
// cases are an empty code list, a code of the wrong length or letter case, a code lacking its
// dash, and a country with no account rules.
TEST(BankAccountsTest, CountriesWithoutUsableBankCodesAreRefusedByName) {
    const struct {
        const char* country;
        std::vector<std::string> codes;
        const char* message;
    } cases[] = {
        {"FR", {}, "No banks are known for FR"},
        {"FR", {"3000"}, "The bank code \"3000\" does not fit the accounts of FR"},
        {"NL", {"ingb"}, "The bank code \"ingb\" does not fit the accounts of NL"},
        {"AU", {"062000"}, "The bank code \"062000\" does not fit the accounts of AU"},
        {"XK", {"1"}, "Bank accounts of XK cannot be made"},
    };
    Random random(1);
    for (const auto& c : cases) {
        try {
            DrawBankAccount(c.country, c.codes, random);
            ADD_FAILURE() << "accepted " << c.country;
        } catch (const TavrinelError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
        try {
            BankAccountOfSerial(c.country, c.codes, 0, 0, random);
            ADD_FAILURE() << "accepted by serial " << c.country;
        } catch (const TavrinelError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
    // A country with no account rules reports zero serials rather than throwing.
    EXPECT_EQ(BankAccountSerials("XK"), 0U);
}

// The codes of each country's banks, as data/banks.tsv lists them.
std::map<std::string, std::vector<std::string>> ListedBanks() {
    // Skips comment lines, the header row and lines without a tab. The first column is the country
    // and the second is the code. When a line has no second tab, find returns npos and substr
    // takes the rest of the line as the code. If the file cannot be opened, the map stays empty
    // and the size assertion in the serial test fails.
    std::map<std::string, std::vector<std::string>> banks;
    std::ifstream tsv(TAVRINEL_BANKS_TSV);
    std::string line;
    while (std::getline(tsv, line)) {
        const std::size_t tab = line.find('\t');
        if (line.starts_with('#') || line.starts_with("Country\t") || tab == std::string::npos)
            continue;
        banks[line.substr(0, tab)].push_back(
            line.substr(tab + 1, line.find('\t', tab + 1) - tab - 1));
    }
    return banks;
}

// Digits as 'n', capital letters as 'a': the form an account takes.
std::string FormOf(std::string_view account) {
    std::string form(account);
    for (char& c : form)
        c = c >= '0' && c <= '9' ? 'n' : c >= 'A' && c <= 'Z' ? 'a' : c;
    return form;
}

// The first and last serials and some spread between them.
std::set<std::uint64_t> SerialsToTry(std::uint64_t serials) {
    // The step (serials - 1) / 199 spreads 200 points from 0 toward the end. For NZ, 356399 / 199
    // = 1790, so the points run 0, 1790, … 356210. With fewer than 200 serials, serials - 1 - i
    // would wrap around as unsigned arithmetic. The set drops values where the ranges overlap.
    std::set<std::uint64_t> tried;
    for (std::uint64_t i = 0; i < 200; ++i) {
        tried.insert(i);
        tried.insert(serials - 1 - i);
        tried.insert((serials - 1) / 199 * i);
    }
    return tried;
}

// Every serial at every bank gives its own account, of a form drawn accounts
// take, and python-stdnum and the published rules accept them all.
TEST(BankAccountsTest, EachSerialAtEachBankGivesItsOwnValidAccount) {
    const struct {
        const char* country;
        // Each count is the exact number of serials one bank of that country offers, as
        // BankAccountSerials must report it.
        std::uint64_t serials;
    } cases[] = {
        {"AT", 100'000'000'000},   {"AU", 1'000'000'000},     {"BE", 10'000'000},
        {"BR", 1'000'000'000'000}, {"CA", 1'000'000'000'000}, {"CH", 1'000'000'000'000},
        {"CY", 1'000'000'000'000}, {"CZ", 900'000'000},       {"DE", 10'000'000'000},
        {"DK", 10'000'000'000},    {"EE", 1'000'000'000},     {"ES", 1'000'000'000'000},
        {"FI", 10'000'000'000},    {"FR", 1'000'000'000'000}, {"GB", 100'000'000},
        {"GL", 10'000'000'000},    {"HU", 1'000'000'000'000}, {"IS", 1'000'000'000'000},
        {"IT", 1'000'000'000'000}, {"NL", 900'000'000},       {"NO", 900'000},
        {"NZ", 356'400},           {"PL", 1'000'000'000'000}, {"PT", 1'000'000'000'000},
        {"SE", 1'000'000'000'000}, {"SI", 100'000'000},       {"TN", 1'000'000'000'000},
        {"US", 1'000'000'000'000}, {"UY", 10'000'000'000},    {"ZA", 10'000'000'000},
    };
    const auto banks = ListedBanks();
    // Equal counts, together with banks.at below throwing on an absent country, tie this table to
    // the countries listed in the TSV.
    ASSERT_EQ(banks.size(), std::size(cases));
    std::string records;
    for (const auto& c : cases) {
        ASSERT_EQ(BankAccountSerials(c.country), c.serials) << c.country;
        const std::vector<std::string>& codes = banks.at(c.country);
        Random random(1);
        std::set<std::string> drawnForms;
        // Two thousand draws gather the forms random accounts take; each serial account must then
        // match one of them.
        for (int i = 0; i < 2000; ++i)
            drawnForms.insert(FormOf(DrawBankAccount(c.country, codes, random).number));
        // One set spans all banks of a country, so two banks producing the same number also fail.
        std::set<std::string> accounts;
        for (std::size_t bank = 0; bank < codes.size(); ++bank) {
            for (const std::uint64_t serial : SerialsToTry(c.serials)) {
                const TBankAccount account =
                    BankAccountOfSerial(c.country, codes, bank, serial, random);
                EXPECT_TRUE(accounts.insert(account.number).second)
                    << c.country << " bank " << bank << " serial " << serial << ": "
                    << account.number << " twice";
                EXPECT_TRUE(drawnForms.contains(FormOf(account.number)))
                    << c.country << ": " << account.number << " has a form drawn accounts lack";
                // Each account becomes one JSON line with country, number and kind for the
                // external checker.
                records += std::string("{\"country_code\":\"") + c.country +
                           "\",\"bank_account\":\"" + account.number +
                           "\",\"bank_account_kind\":\"" + std::string(account.kind) + "\"}\n";
            }
        }
        // serials itself is one past the last valid serial, so it must throw std::out_of_range.
        EXPECT_THROW(BankAccountOfSerial(c.country, codes, 0, c.serials, random), std::out_of_range)
            << c.country;
    }
    // The skip comes only after every in-process check above has run, so a machine without the
    // library still tests uniqueness and form.
    if (!tavrinel::testing::HasPythonStdnum())
        GTEST_SKIP() << "Needs /usr/bin/python3 with python3-stdnum (apt-get install "
                        "python3-stdnum) to check bank accounts independently";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::string output;
    // An exit status of zero means the checker accepted every record; its output is shown on
    // failure.
    EXPECT_EQ(tavrinel::testing::RunStdnumChecker(dir.path().toStdString(),
                                                  TAVRINEL_BANK_ACCOUNT_CHECKER, records, output),
              0)
        << output;
}

} // namespace
