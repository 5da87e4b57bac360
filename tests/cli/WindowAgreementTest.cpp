#include "GenerateRun.h"
#include "generation/Choices.h"
#include "generation/GenerationPass.h"
#include "generation/OutputLines.h"
#include "store/SQLConnection.h"
#include "support/Fixtures.h"
#include "ui/Main.h"

#include <QCheckBox>
#include <gtest/gtest.h>

using namespace tavrinel;
using namespace tavrinel::testing;

namespace {

// For the same database row, the window's pass and the text output write the
// same lines.
TEST(WindowAgreementTest, WindowPassAndTextOutputWriteIdenticalLines) {
    using enum TInformationKind;
    const struct {
        const char* address;
        int countryIndex;
        const char* country;
        TInformationKind kind;
        std::vector<std::string> options;
    } cases[] = {
        // United Kingdom layout, chosen country.
        {"('United Kingdom','5 High Street','London',NULL,'SW1A 1AA','020 7946 0001')",
         28,
         "United Kingdom",
         AddressAndTelephone,
         {"--info", "both", "--country", "united kingdom"}},
        // No state: the postcode first; the country line for a random country.
        {"('Germany','Hauptstraße 3','Berlin','','10115','030 1234567')",
         0,
         "Random country",
         Address,
         {"--info", "address"}},
        // A state, random country: city, state and postcode on one line, then the country.
        {"('United States','12 Oak Street','Springfield','IL',62701,'(217) 555-0101')",
         0,
         "Random country",
         AddressAndTelephone,
         {"--info", "both", "--country", "random"}},
        // Telephone only.
        {"('Denmark','Vestergade 4','Aarhus C','','8000','86 12 34 56')",
         8,
         "Denmark",
         Telephone,
         {"--info", "phone", "--country", "Denmark"}},
    };
    for (const auto& c : cases) {
        TemporaryWorkingDirectory directory;
        CreateNamesDatabase(std::string(NamesSchema) + AddressSchema +
                            "INSERT INTO RNames VALUES('Polish','female','Anna','',"
                            "'Kowalska');"
                            "INSERT INTO RAddress VALUES" +
                            c.address + ";");
        TSelection selection;
        selection.nameFormat = TNameFormat::FirstInitialLast;
        selection.gender = TGender::Female;
        selection.categoryMode = TCategoryMode::Specific;
        selection.categories = {"Polish"};
        selection.includeInformation = true;
        selection.countryIndex = c.countryIndex;
        selection.country = QString::fromUtf8(c.country);
        selection.informationKind = c.kind;
        TSQLConnection connection;
        TStrings window;
        RunGenerationPass(selection, connection, window);

        std::vector<std::string> arguments = {"--name-format", "initial",    "--gender",
                                              "female",        "--category", "polish"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const GenerateRun run = Generate(arguments);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.Lines(), window.Lines()) << c.address;
        EXPECT_GE(window.Lines().size(), 5) << c.address;
    }
}

// The program's lists of categories and countries are the window's.
TEST(WindowAgreementTest, CategoriesAndCountriesAreTheWindowsOwn) {
    const TForm1 form;
    QStringList captions;
    for (const QCheckBox* box : form.CategoryBoxes())
        captions.append(box->text());
    EXPECT_EQ(captions, CategoryCaptions());

    QStringList countries;
    for (int i = 1; i < form.Ccountry->count(); ++i)
        countries.append(form.Ccountry->itemText(i));
    EXPECT_EQ(countries, CountryNames());
}

} // namespace
