#include "GenerateRun.h"
#include "OutputRecords.h"
#include "engine/model/Calendar.h"
#include "identity/Identity.h"
#include "identity/PhoneNumbers.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>

using namespace tavrinel;
using namespace tavrinel::testing;
using tavrinel::engine::ParseIsoDate;

namespace {

const std::string BundledDatabase = TAVRINEL_DATABASE_PATH;
const std::string EveryField = "email,username,national-id,bank-account,phone";

GenerateRun Bundled(std::vector<std::string> arguments) {
    arguments.insert(arguments.end(), {"--database", BundledDatabase});
    arguments = OnTheDay(std::move(arguments), "2026-12-15");
    return Generate(arguments);
}

std::string Text(const QJsonObject& record, const char* name) {
    return record.value(QLatin1String(name)).toString().toStdString();
}

// Over every country at once; the per-country scale and the number checks
// of python-stdnum run in tests/identity/check_unique_fields.sh.
TEST(UniqueFieldsTest, NoValueRepeatsAndEveryValueStillAgreesWithItsRecord) {
    const GenerateRun run = Bundled({"--identity", "--info", "both", "--output", "jsonl", "--count",
                                     "20000", "--seed", "3", "--unique-fields", EveryField});
    ASSERT_EQ(run.status, 0) << run.err;
    const char* keys[] = {"email",        "username",  "national_id",
                          "bank_account", "telephone", "phone_e164"};
    std::map<std::string, std::set<std::string>> seen;
    long ageSum = 0;
    int youngest = 200, oldest = -1;
    const QJsonArray records = JsonLines(run.out);
    ASSERT_EQ(records.size(), 20000);
    for (const QJsonValue& value : records) {
        const QJsonObject record = value.toObject();
        for (const char* key : keys)
            EXPECT_TRUE(seen[key].insert(Text(record, key)).second)
                << key << " " << Text(record, key);
        const std::string email = Text(record, "email");
        EXPECT_EQ(email.substr(0, email.find('@')), Text(record, "username"));
        const std::string region = Text(record, "country_code");
        EXPECT_EQ(ToE164(Text(record, "telephone"), region), Text(record, "phone_e164"));
        const std::optional<QDate> birth = ParseIsoDate(Text(record, "birthdate"));
        ASSERT_TRUE(birth);
        const int age = record.value("age").toInt();
        EXPECT_EQ(AgeOn(*birth, QDate(2026, 12, 15)), age);
        ageSum += age;
        youngest = std::min(youngest, age);
        oldest = std::max(oldest, age);
    }
    // Birth dates that follow from the numbers keep the ages as they were:
    // uniform over 18 to 80.
    EXPECT_EQ(youngest, 18);
    EXPECT_EQ(oldest, 80);
    EXPECT_NEAR(static_cast<double>(ageSum) / 20000, 49.5, 1.0);
}

TEST(UniqueFieldsTest, UniqueNameLinesKeepTheirOwnUserNames) {
    const std::vector<std::string> base = {
        "--unique", "--with", "email,username", "--output", "csv", "--count", "500", "--seed", "4"};
    std::vector<std::string> both = base;
    both.insert(both.end(), {"--unique-fields", "email,username"});
    const GenerateRun plain = Bundled(base);
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(Bundled(both).out, plain.out);
}

TEST(UniqueFieldsTest, ASpaceTooSmallIsRefusedBeforeAnythingIsWritten) {
    QTemporaryDir folder;
    const std::string file = folder.filePath(QStringLiteral("out.csv")).toStdString();
    const GenerateRun run = Bundled({"--country", "Greenland", "--info", "both", "--output", "csv",
                                     "--count", "30000", "--unique-fields", "phone", "-o", file});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "tavrinel-generate: telephone numbers (--unique-fields phone) in Greenland can "
              "differ for at most 26000 records of this run, fewer than the 30000 asked for\n");
    EXPECT_FALSE(std::filesystem::exists(file));
    // The most it names is a run it gives.
    EXPECT_EQ(Bundled({"--country", "Greenland", "--info", "both", "--output", "csv", "--count",
                       "26000", "--unique-fields", "phone", "-o", file})
                  .status,
              0);
}

} // namespace
