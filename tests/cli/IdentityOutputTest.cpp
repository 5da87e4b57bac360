/*
 * Runs the whole generator on the bundled database with identity fields asked for, and checks the
 * output rather than the parser. Within each record it checks that e-mail and user name, birth
 * date and age, and the three phone forms agree. It checks that a seed and a date reproduce a run
 * and that adding the identity columns leaves the plain columns as they were. It also covers the
 * labelled text lines, unique user names, refused values, and a database that lacks the country
 * table. Bundled appends the database to every run, and Text and DigitsOf pull out values to
 * compare.
 */
#include "GenerateRun.h"
#include "OutputRecords.h"
#include "engine/model/Calendar.h"
#include "identity/Identity.h"
#include "identity/PhoneNumbers.h"
#include "support/Fixtures.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using namespace tavrinel;
using namespace tavrinel::testing;
using tavrinel::engine::ParseIsoDate;

namespace {

// Path given as a build definition; every Bundled run reads this database.
const std::string BundledDatabase = TAVRINEL_DATABASE_PATH;

// The database option goes after the caller's arguments, so each test's options stay in the order
// written.
GenerateRun Bundled(std::vector<std::string> arguments) {
    arguments.insert(arguments.end(), {"--database", BundledDatabase});
    return Generate(arguments);
}

// A field that is absent or not a string gives an empty string, which then fails the comparisons
// below instead of throwing.
std::string Text(const QJsonObject& record, const char* name) {
    return record.value(QLatin1String(name)).toString().toStdString();
}

// Keeps only ASCII digits, so formatting is ignored: "(43) 822-12-34" gives "438221234".
std::string DigitsOf(const std::string& text) {
    std::string digits;
    for (const char c : text) {
        if (c >= '0' && c <= '9')
            digits += c;
    }
    return digits;
}

TEST(IdentityOutputTest, WholeIdentitiesHoldTogether) {
    // 3000 records as of a leap day over ages 0 to 120, so age counting around 29 February and
    // both ends of the range are exercised.
    const GenerateRun run =
        Bundled({"--identity", "--info", "both", "--output", "jsonl", "--count", "3000", "--seed",
                 "11", "--as-of", "2024-02-29", "--age", "0-120"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Capture 1 is the local part: lowercase letters and digits with at most one dot or underscore
    // inside. It must equal the user name, and the domain must be example.com, .net or .org.
    const QRegularExpression email(
        QStringLiteral("^([a-z0-9]+([._][a-z0-9]+)?)@example\\.(com|net|org)$"));
    // The same day as --as-of, so AgeOn must reproduce the age the generator wrote.
    const QDate asOf(2024, 2, 29);
    QSet<QString> countries;
    for (const QJsonValue& value : JsonLines(run.out)) {
        const QJsonObject record = value.toObject();
        const std::string address = Text(record, "email");
        const auto match = email.match(QString::fromStdString(address));
        ASSERT_TRUE(match.hasMatch()) << address;
        EXPECT_EQ(match.captured(1).toStdString(), Text(record, "username"));

        const std::optional<QDate> birth = ParseIsoDate(Text(record, "birthdate"));
        ASSERT_TRUE(birth) << Text(record, "birthdate");
        // Checked as a number first, because toInt gives 0 for a string, and 0 would pass the
        // range check unnoticed.
        ASSERT_TRUE(record.value("age").isDouble()) << "age is a JSON number";
        const int age = record.value("age").toInt();
        EXPECT_EQ(AgeOn(*birth, asOf), age);
        EXPECT_TRUE(age >= 0 && age <= 120) << age;

        const std::string region = Text(record, "country_code");
        const std::string e164 = Text(record, "phone_e164");
        countries.insert(QString::fromStdString(region));
        // The E.164 number must belong to the record's own country, the displayed telephone must
        // convert to that same E.164 string, and E.164 turned back to national form must have the
        // telephone's digits.
        EXPECT_TRUE(IsNumberOfCountry(e164, region)) << e164 << " " << region;
        EXPECT_EQ(ToE164(Text(record, "telephone"), region), e164);
        EXPECT_EQ(DigitsOf(E164ToNational(e164)), DigitsOf(Text(record, "telephone")));
    }
    // Exactly 30 distinct country codes must turn up across the 3000 records.
    EXPECT_EQ(countries.size(), 30);
}

TEST(IdentityOutputTest, SeedAndDateReproduceAndIdentityLeavesTheRecordsAlone) {
    const std::vector<std::string> base = {"--info", "both", "--output", "csv", "--count", "200"};
    const auto run = [&](std::vector<std::string> more) {
        more.insert(more.begin(), base.begin(), base.end());
        return Bundled(more);
    };
    // The plain run has no --as-of, because without identity fields the date is refused as
    // changing nothing.
    const GenerateRun plain = run({"--seed", "3"});
    const GenerateRun first = run({"--seed", "3", "--identity", "--as-of", "2026-12-15"});
    const GenerateRun again = run({"--seed", "3", "--identity", "--as-of", "2026-12-15"});
    const GenerateRun other = run({"--seed", "4", "--identity", "--as-of", "2026-12-15"});
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out, again.out);
    EXPECT_NE(first.out, other.out);
    // The identity fields come after the others, and the names and addresses
    // a seed gives stay the same with them.
    const QStringList plainLines = QString::fromStdString(plain.out).split(QStringLiteral("\r\n"));
    const QStringList lines = QString::fromStdString(first.out).split(QStringLiteral("\r\n"));
    ASSERT_EQ(plainLines.size(), lines.size());
    // The identity columns follow the plain header in this fixed order.
    EXPECT_EQ(lines[0], plainLines[0] + ",email,username,birthdate,age,phone_e164,country_code,"
                                        "national_id,national_id_kind,bank_account,"
                                        "bank_account_kind");
    // Each identity row must start with the plain row of the same index, so the names and
    // addresses a seed draws do not shift when identity fields are added.
    for (qsizetype i = 1; i < lines.size(); ++i)
        EXPECT_TRUE(lines[i].startsWith(plainLines[i])) << lines[i].toStdString();
}

TEST(IdentityOutputTest, TextKeepsTheWindowLayoutAndAddsLabelledLines) {
    // The two --with lists add up, --info phone gives the phone block only, and --age 30-30 leaves
    // a single possible age.
    const GenerateRun run =
        Bundled({"--with", "country-code,email", "--with", "age", "--info", "phone", "--country",
                 "Poland", "--seed", "8", "--as-of", "2026-12-15", "--age", "30-30"});
    ASSERT_EQ(run.status, 0) << run.err;
    const QStringList lines = run.Lines();
    // Nine lines: a name block (label, value, blank), a phone block (label, value, blank), then
    // one labelled line for each --with field. These come as e-mail, age, country code, which is
    // not the order in which they were asked for.
    ASSERT_EQ(lines.size(), 9) << run.out;
    EXPECT_EQ(lines[0], "Name:");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], "Phone:");
    EXPECT_EQ(lines[5], "");
    EXPECT_TRUE(lines[6].startsWith("E-mail: ")) << lines[6].toStdString();
    EXPECT_EQ(lines[7], "Age: 30");
    EXPECT_EQ(lines[8], "Country code: PL");
}

TEST(IdentityOutputTest, InternationalNumberWithoutAddressAndUniqueUserNames) {
    // Asking for the number alone still draws an address row for it.
    const GenerateRun run =
        Bundled({"--with", "phone-e164,username", "--output", "jsonl", "--country", "Iceland",
                 "--unique", "--count", "5000", "--name-format", "initial", "--seed", "2"});
    ASSERT_EQ(run.status, 0) << run.err;
    QSet<QString> userNames;
    for (const QJsonValue& value : JsonLines(run.out)) {
        const QJsonObject record = value.toObject();
        // No address info was asked for, so no street is written even though the number needs an
        // address row.
        EXPECT_FALSE(record.contains("street"));
        EXPECT_TRUE(IsNumberOfCountry(Text(record, "phone_e164"), "IS"))
            << Text(record, "phone_e164");
        userNames.insert(record.value("username").toString());
    }
    // 5000 distinct user names from 5000 records: --unique keeps user names apart even with
    // initials as the name format.
    EXPECT_EQ(userNames.size(), 5000);
}

TEST(IdentityOutputTest, BadIdentityOptionsNameTheValue) {
    const struct {
        std::vector<std::string> arguments;
        const char* named;
    } cases[] = {
        {{"--with", "email,shoe-size"}, "\"shoe-size\""},
        {{"--age", "80-18"}, "\"80-18\""},
        {{"--age", "0-121"}, "\"0-121\""},
        {{"--age", "eighteen"}, "\"eighteen\""},
        {{"--as-of", "2026-02-30"}, "\"2026-02-30\""},
        {{"--as-of", "15/12/2026"}, "\"15/12/2026\""},
    };
    // Every bad value is refused with status 2, nothing on standard output, and exactly one line
    // of error that quotes the value.
    for (const auto& c : cases) {
        const GenerateRun run = Bundled(c.arguments);
        EXPECT_EQ(run.status, 2) << c.named;
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
}

TEST(IdentityOutputTest, DatabaseWithoutCountryTableSaysSo) {
    // The database is built from the names and address tables alone, with no RCountry table.
    TemporaryWorkingDirectory directory;
    ExecuteScript(directory.filePath("old.sqlite"),
                  std::string(NamesSchema) + AddressSchema +
                      "INSERT INTO RNames VALUES('Polish','male','Jan','K','Nowak');"
                      "INSERT INTO RAddress VALUES('Poland','ul. Polna 1','Sieradz',NULL,"
                      "'98-200','43 822 12 34');");
    const std::string database = directory.filePath("old.sqlite").toStdString();
    // An e-mail needs no country table, so this run still succeeds.
    const GenerateRun withEmail = Generate({"--with", "email", "--database", database});
    EXPECT_EQ(withEmail.status, 0) << withEmail.err;
    const GenerateRun withNumber = Generate({"--with", "phone-e164", "--database", database});
    // Status 1, not 2: the command line is valid and the failure comes from the database, so the
    // message names the table it lacks.
    EXPECT_EQ(withNumber.status, 1);
    EXPECT_NE(withNumber.err.find("RCountry"), std::string::npos) << withNumber.err;
    EXPECT_EQ(withNumber.out, "");
}

} // namespace
