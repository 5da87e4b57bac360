// Runs the independent checker, written against python-stdnum and the
// published rules, over numbers drawn here.

#include "StdnumChecker.h"
#include "generation/Random.h"
#include "identity/Identity.h"
#include "identity/national_id/NationalIds.h"

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <set>
#include <vector>

using namespace tavrinel;

namespace {

// The thirty countries drawn for. The full runs pass --expect-countries 30 to the checker, so this
// list and those options change together.
constexpr std::string_view allCountries[] = {
    "AT", "AU", "BE", "BR", "CA", "CH", "CY", "CZ", "DE", "DK", "EE", "ES", "FI", "FR", "GB",
    "GL", "HU", "IS", "IT", "NL", "NO", "NZ", "PL", "PT", "SE", "SI", "TN", "UY", "US", "ZA"};

// A place a record can name. city and postcode are printed into the record. code is the place code
// handed to the generator in TPerson. For FR and IT, SetUp also writes these entries into
// places.tsv for the checker.
struct TPlace {
    std::string_view iso;
    const char* city;
    const char* postcode;
    std::string_view code;
};

// Places by country in table order. The French codes include two with a letter (2A004, 2B033) and
// one starting 97. Brazilian and Canadian codes are single digits. Countries without an entry fall
// back to `nowhere`.
const TPlace places[] = {
    {"FR", "Paris", "75001", "75056"},
    {"FR", "Ajaccio", "20000", "2A004"},
    {"FR", "Bastia", "20200", "2B033"},
    {"FR", "Basse-Terre", "97100", "97105"},
    {"IT", "Roma", "00184", "H501"},
    {"IT", "Milano", "20121", "F205"},
    {"IT", "Napoli", "80133", "F839"},
    {"BR", "São Paulo", "01001-000", "8"},
    {"BR", "Rio de Janeiro", "20010-000", "7"},
    {"BR", "Porto Alegre", "90010-000", "0"},
    {"BR", "Brasília", "70040-010", "1"},
    {"BR", "Manaus", "69005-000", "2"},
    {"BR", "Curitiba", "80010-000", "9"},
    {"BR", "Recife", "50010-000", "4"},
    {"CA", "Montréal", "H2Y 1C6", "2"},
    {"CA", "Toronto", "M5H 2N2", "4"},
    {"CA", "Vancouver", "V6B 1A1", "7"},
    {"CA", "Halifax", "B3H 1A1", "1"},
    {"CA", "Iqaluit", "X0A 0H0", "6"},
};
// The single place PlacesIn returns for a country that has no entry in `places`.
const TPlace nowhere{"", "Town", "1000", ""};

// shown goes into the JSON record the checker reads. ascii goes into the TPerson the number is
// made from. So Niccolò is printed but the number is built from niccolo.
struct TName {
    const char* shown;
    std::string_view ascii;
};
// Short names and an empty pair are included, so draws meet names with few letters. The same holds
// for surnames.
const TName givenNames[] = {
    {"Mario", "mario"},     {"Giulia", "giulia"}, {"Gianfranco", "gianfranco"},
    {"Niccolò", "niccolo"}, {"Ío", "io"},         {"", ""}};
const TName surnames[] = {{"Rossi", "rossi"},   {"D'Angelo", "dangelo"}, {"Fo", "fo"},
                          {"Dvořák", "dvorak"}, {"Weiß", "weiss"},       {"", ""}};

// Wraps text in double quotes and puts a backslash before each quote or backslash. Every other
// byte, including the UTF-8 of accented names, is copied unchanged: a"b becomes "a\"b".
std::string Json(std::string_view text) {
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

// One JSON Lines record. The pointers lead into the static tables above, so they stay valid for
// the whole run, and a spoil function can swap them.
struct TRecord {
    TPerson person;
    const TPlace* place;
    const TName* given;
    const TName* surname;
    TNationalId id;

    // Writes one object ending in a newline. country and country_code both carry the ISO code.
    // Names and city appear in their shown form, not the ascii form the number was built from.
    std::string Line() const {
        return "{\"country_code\":" + Json(person.countryIso) +
               ",\"country\":" + Json(person.countryIso) +
               ",\"gender\":" + Json(person.sex == TGender::Male ? "male" : "female") +
               ",\"birthdate\":" + Json(person.birthDate.toString(Qt::ISODate).toStdString()) +
               ",\"given_name\":" + Json(given->shown) + ",\"surname\":" + Json(surname->shown) +
               ",\"city\":" + Json(place->city) + ",\"postcode\":" + Json(place->postcode) +
               ",\"national_id\":" + Json(id.number) + ",\"national_id_kind\":" + Json(id.kind) +
               "}\n";
    }
};

// Never returns an empty vector, so candidates[random.Below(size)] and PlacesIn(iso)[0] always
// index a real place.
std::vector<const TPlace*> PlacesIn(std::string_view iso) {
    std::vector<const TPlace*> found;
    for (const TPlace& place : places)
        if (place.iso == iso)
            found.push_back(&place);
    if (found.empty())
        found.push_back(&nowhere);
    return found;
}

// Draws place, given name, surname, birth date, sex and then the number, all from one Random in
// that order. Reordering these draws changes every record that follows for the same seed.
TRecord DrawRecord(std::string_view iso, Random& random, bool synthetic) {
    // Built once, on the first call, with that day's date. Later calls reuse it, so the age range
    // stays counted from that day.
    static const TBirthDateDrawer births(TAgeRange{0, 120}, QDate::currentDate());
    const std::vector<const TPlace*> candidates = PlacesIn(iso);
    TRecord record{{},
                   candidates[random.Below(candidates.size())],
                   &givenNames[random.Below(std::size(givenNames))],
                   &surnames[random.Below(std::size(surnames))],
                   {}};
    record.person = {iso,
                     births.Draw(random),
                     random.Below(2) ? TGender::Male : TGender::Female,
                     record.given->ascii,
                     record.surname->ascii,
                     record.place->code};
    // With synthetic set, a country that has a test series draws from it.
    record.id = DrawNationalId(record.person, random, synthetic);
    return record;
}

// Each test gets a fresh temporary directory. SetUp skips the test when Python's stdnum is absent,
// and otherwise fills data/addresses before any checker runs.
class NationalIdOracleTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!tavrinel::testing::HasPythonStdnum())
            GTEST_SKIP() << "Needs /usr/bin/python3 with python3-stdnum (apt-get install "
                            "python3-stdnum) to check identity numbers independently";
        ASSERT_TRUE(dir_.isValid());
        // The checker reads the commune codes of the addresses from data/.
        for (const auto& [iso, folder] : {std::pair{"FR", "france"}, std::pair{"IT", "italy"}}) {
            const std::filesystem::path path = Path("data/addresses") / folder;
            std::filesystem::create_directories(path);
            std::ofstream tsv(path / "places.tsv");
            tsv << "City\tState\tZipCode\tIdCode\n";
            // Each row leaves the State column empty, hence the two tabs.
            for (const TPlace& place : places)
                if (place.iso == iso)
                    tsv << place.city << "\t\t" << place.postcode << "\t" << place.code << "\n";
        }
    }

    // A path inside the fixture's temporary directory.
    std::filesystem::path Path(const char* name) const {
        return std::filesystem::path(dir_.path().toStdString()) / name;
    }

    // The checker's exit status on `records`; what it printed goes to `output`.
    int RunChecker(const std::string& records, const std::string& options, std::string& output) {
        // The script path comes from the TAVRINEL_IDENTITY_CHECKER macro and is joined to --data
        // and the options. The records and the printed output pass through files in the same
        // directory.
        return tavrinel::testing::RunStdnumChecker(dir_.path().toStdString(),
                                                   TAVRINEL_IDENTITY_CHECKER " --data " +
                                                       Path("data").string() + " " + options,
                                                   records, output);
    }

    // Holds data/, the records file and the checker's output. It is removed with the fixture.
    QTemporaryDir dir_;
};

// 2000 records for each of the 30 countries gives 60000 records per pass. There is one pass of
// real numbers with seed 1 and one synthetic pass with seed 2.
TEST_F(NationalIdOracleTest, TwoThousandRecordsPerCountryPassTheChecker) {
    for (const bool synthetic : {false, true}) {
        Random random(synthetic ? 2 : 1);
        std::string records;
        for (const std::string_view iso : allCountries)
            for (int i = 0; i < 2000; ++i)
                records += DrawRecord(iso, random, synthetic).Line();
        std::string output;
        EXPECT_EQ(
            RunChecker(records,
                       synthetic ? "--expect-countries 30 --synthetic" : "--expect-countries 30",
                       output),
            0)
            << output;
        // A checker that skips records could still exit with 0, so its output must not mention
        // skipping.
        EXPECT_EQ(output.find("skipped"), std::string::npos) << output;
        // Printed so that the checker's summary shows in the test log.
        std::cout << output;
    }
}

// Serials from the first to the last: the first half of `wanted` in a row,
// the rest spread over what is left.
std::vector<std::uint64_t> SomeSerials(std::uint64_t count, std::uint64_t wanted) {
    std::vector<std::uint64_t> serials;
    // Example: count 10, wanted 6 gives inARow 3, so serials 0, 1, 2. When count is no more than
    // wanted/2, every serial is taken and no spread follows.
    const std::uint64_t inARow = std::min(count, wanted / 2);
    for (std::uint64_t serial = 0; serial < inARow; ++serial)
        serials.push_back(serial);
    const std::uint64_t spread = std::min(count - inARow, wanted - inARow);
    // Continuing count 10, wanted 6: spread is min(7, 3) = 3. The serials are 2+7/3 = 4, 2+14/3 =
    // 6 and 2+21/3 = 9. The last is always count-1.
    for (std::uint64_t i = 1; i <= spread; ++i)
        serials.push_back(inARow - 1 + i * (count - inARow) / spread);
    return serials;
}

// Each number by serial passes the checker, no two repeat, and none passes as
// a number of another register that writes its numbers alike: one person's
// name and place throughout, both sexes, and birth dates from the first and
// last years a number can be drawn for, within one cycle of its years, on
// two days of one month (a NIR holds the month but not the day), and on days
// whose digits read as another date in another country's order (120508 is 12
// May 1908 in Norway and 8 May 1912 in Poland).
TEST_F(NationalIdOracleTest, NumbersBySerialPassTheCheckerNeverRepeatAndReadAsNoOthers) {
    for (const bool synthetic : {false, true}) {
        std::string records;
        for (const std::string_view iso : allCountries) {
            // The synthetic pass keeps only countries with a test series, so its options leave out
            // --expect-countries.
            if (synthetic && !HasSyntheticSeries(iso))
                continue;
            const std::optional<TNationalIdSerials> serials = NationalIdSerials(iso, synthetic);
            ASSERT_TRUE(serials) << iso;
            ASSERT_GT(serials->count, 0U) << iso;
            // A cycle of 100 years means the number keeps only two digits of the year. For those
            // registers the earliest date is 1930 rather than 1900.
            const bool centuryFree = serials->yearCycle == 100;
            // Registers whose numbers hold no birth date get a single date and 3000 serials
            // instead of 1000.
            const std::vector<QDate> dates =
                serials->perBirthDate ? std::vector<QDate>{QDate(centuryFree ? 1930 : 1900, 1, 1),
                                                           QDate(1984, 2, 28),
                                                           QDate(1984, 2, 29),
                                                           QDate(2025, 12, 31),
                                                           QDate(1908, 5, 12),
                                                           QDate(1912, 5, 8),
                                                           QDate(1910, 11, 30),
                                                           QDate(1931, 1, 13)}
                                      : std::vector<QDate>{QDate(1984, 2, 29)};
            const std::size_t wanted = serials->perBirthDate ? 1000 : 3000;
            // Shared by all dates of one country, so a number repeated under another birth date
            // also fails.
            std::set<std::string> numbers;
            // Seeded afresh for each country, so the drawn sexes repeat from run to run.
            Random random(7);
            for (const QDate& date : dates)
                for (const std::uint64_t serial : SomeSerials(serials->count, wanted)) {
                    TRecord record{{}, PlacesIn(iso)[0], &givenNames[0], &surnames[0], {}};
                    record.person = {iso,
                                     date,
                                     random.Below(2) ? TGender::Male : TGender::Female,
                                     record.given->ascii,
                                     record.surname->ascii,
                                     record.place->code};
                    // The serial, not a draw, picks the number.
                    record.id = NationalIdOfSerial(record.person, serial, random, synthetic);
                    // A British suffix letter tells no one apart.
                    const std::string& number = record.id.number;
                    // insert's second is false on a repeat. For GB the last two characters, the
                    // space and the suffix letter, are cut off before the comparison.
                    EXPECT_TRUE(
                        numbers.insert(iso == "GB" ? number.substr(0, number.size() - 2) : number)
                            .second)
                        << iso << " " << serial << ": " << number;
                    records += record.Line();
                }
        }
        std::string output;
        EXPECT_EQ(RunChecker(records,
                             synthetic ? "--synthetic --apart" : "--expect-countries 30 --apart",
                             output),
                  0)
            << output;
        EXPECT_EQ(output.find("skipped"), std::string::npos) << output;
    }
}

// Each case spoils one record and expects exit status 1 and its complaint text in the output.
TEST_F(NationalIdOracleTest, CheckerRejectsNumbersThatDisagreeWithTheRecord) {
    struct Case {
        const char* iso;
        const char* options;
        // A plain function pointer, so each spoil lambda must capture nothing.
        void (*spoil)(TRecord&);
        const char* complaint;
    };
    const Case cases[] = {
        {"PL", "", [](TRecord& r) { r.person.birthDate = r.person.birthDate.addDays(1); },
         "birth date"},
        {"SE", "",
         [](TRecord& r) {
             r.person.sex = r.person.sex == TGender::Male ? TGender::Female : TGender::Male;
         },
         "sex"},
        {"GB", "", [](TRecord& r) { r.id.number.replace(0, 2, "GB"); }, "never allocated"},
        {"HU", "", [](TRecord& r) { r.id.number.back() = r.id.number.back() == '1' ? '2' : '1'; },
         "check digit"},
        {"UY", "", [](TRecord& r) { r.id.number.back() = r.id.number.back() == '1' ? '2' : '1'; },
         "check digit"},
        {"FR", "", [](TRecord& r) { r.place = r.place == &places[0] ? &places[1] : &places[0]; },
         "commune"},
        {"IT", "", [](TRecord& r) { r.surname = &surnames[r.surname == &surnames[0] ? 2 : 0]; },
         "surname"},
        {"NO", "",
         [](TRecord& r) {
             // Replaces the whole record with a synthetic Norwegian draw from its own seed 9. The
             // options do not pass --synthetic.
             Random other(9);
             r = DrawRecord("NO", other, true);
         },
         "stdnum"},
        {"FI", "--synthetic", [](TRecord&) {}, "test series"},
        {"TN", "--expect-countries 2", [](TRecord&) {}, "missing"},
    };
    Random random(4);
    for (const Case& c : cases) {
        // All cases draw from one Random in turn, so each record depends on the draws before it.
        TRecord record = DrawRecord(c.iso, random, false);
        c.spoil(record);
        std::string output;
        EXPECT_EQ(RunChecker(record.Line(), c.options, output), 1) << c.iso << "\n" << output;
        EXPECT_NE(output.find(c.complaint), std::string::npos) << c.iso << "\n" << output;
    }
}

} // namespace
