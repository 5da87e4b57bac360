#include "DatabaseRows.h"
#include "databuild/BankSources.h"
#include "databuild/SourceError.h"
#include "generation/Random.h"
#include "identity/bank/BankAccounts.h"
#include "support/Fixtures.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace tavrinel::databuild;
using tavrinel::testing::BundledDatabase;
using tavrinel::testing::ForEachRow;

namespace {

QMap<QString, std::vector<std::string>> BuiltBankCodes() {
    QMap<QString, std::vector<std::string>> codes;
    ForEachRow(BundledDatabase, "SELECT IsoCode, Code FROM RBank",
               [&](const QStringList& row) { codes[row[0]].push_back(row[1].toStdString()); });
    return codes;
}

// Every country of the database has a few banks, each with the identifier
// its accounts carry in that country.
TEST(BankCodesTest, EveryCountryHasBanksWhoseCodesHaveItsShape) {
    const QMap<QString, QString> shapes = {
        {"AT", R"(\d{5})"},       {"AU", R"(\d{3}-\d{3})"}, {"BE", R"(\d{3})"},
        {"BR", R"(\d{8})"},       {"CA", R"(\d{3})"},       {"CH", R"(\d{5})"},
        {"CY", R"(\d{3})"},       {"CZ", R"(\d{4})"},       {"DE", R"(\d{8})"},
        {"DK", R"(\d{4})"},       {"EE", R"(\d{2})"},       {"ES", R"(\d{4})"},
        {"FI", R"(\d{3})"},       {"FR", R"(\d{5})"},       {"GB", R"([A-Z]{4}\d{6})"},
        {"GL", R"(\d{4})"},       {"HU", R"(\d{3})"},       {"IS", R"(\d{4})"},
        {"IT", R"(\d{5})"},       {"NL", R"([A-Z]{4})"},    {"NO", R"(\d{4})"},
        {"NZ", R"(\d{2}-\d{4})"}, {"PL", R"(\d{8})"},       {"PT", R"(\d{4})"},
        {"SE", R"(\d{3})"},       {"SI", R"(\d{5})"},       {"TN", R"(\d{2})"},
        {"US", R"(\d{9})"},       {"UY", R"(\d{3})"},       {"ZA", R"(\d{6})"},
    };
    QStringList countries;
    ForEachRow(BundledDatabase, "SELECT IsoCode FROM RCountry",
               [&](const QStringList& row) { countries << row[0]; });
    const auto codes = BuiltBankCodes();
    for (const QString& country : countries) {
        ASSERT_TRUE(shapes.contains(country)) << country.toStdString();
        EXPECT_GE(codes.value(country).size(), 3u) << country.toStdString();
        const QRegularExpression shape(QRegularExpression::anchoredPattern(shapes[country]));
        for (const std::string& code : codes.value(country))
            EXPECT_TRUE(shape.match(QString::fromStdString(code)).hasMatch())
                << country.toStdString() << " " << code;
    }
}

void WriteFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(content);
}

TEST(BankCodesTest, BadRowsAreRejectedWithTheirPlace) {
    tavrinel::testing::TemporaryWorkingDirectory directory;
    const struct {
        const char* content;
        const char* message;
    } cases[] = {
        {"Country\tBank\tCode\n", "banks.tsv: the first row must be \"Country\tCode\tBank\""},
        {"Country\tCode\tBank\nFR\t30004\n", "banks.tsv:2: expected 3 fields, found 2"},
        {"Country\tCode\tBank\n# note\nXX\t30004\tBNP\n",
         "banks.tsv:3: \"XX\" is not the ISO code of a country under addresses/"},
        {"Country\tCode\tBank\nFR\t30 004\tBNP\n",
         "banks.tsv:2: bank code \"30 004\" is not digits and capital letters"},
        {"Country\tCode\tBank\nFR\t30004\t \n", "banks.tsv:2: the bank has no name"},
        {"Country\tCode\tBank\nFR\t30004\tBNP\nFR\t30004\tBNP Paribas\n",
         "banks.tsv:3: bank code \"30004\" of FR is listed twice"},
        {"Country\tCode\tBank\nFR\t30004\tBNP\n", "banks.tsv: no banks for NZ"},
    };
    const QString path = directory.filePath("banks.tsv");
    for (const auto& c : cases) {
        WriteFile(path, c.content);
        try {
            LoadBanks(path, {"FR", "NZ"});
            ADD_FAILURE() << "accepted: " << c.content;
        } catch (const SourceError& error) {
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QString::fromUtf8(c.message)))
                << error.what() << "\n  expected: " << c.message;
        }
    }
}

} // namespace
