/*
 * Checks the exact SQL text built from a TSelection. NameQuery joins a category clause and a
 * gender filter over RNames. CategoryClause ORs quoted NAME_SET values, and AddressQuery filters
 * RAddress by country. SameTextAscii compares letters case-insensitively for A to Z only. Expected
 * strings are compared character for character, doubled spaces included, so any spacing change in
 * the builders fails here.
 */
#include "generation/ContactSection.h"
#include "generation/NameSection.h"
#include "generation/SqlText.h"

#include <gtest/gtest.h>

using namespace tavrinel;

namespace {

// Sets only mode, gender and categories; every other field of the selection keeps its default.
TSelection Selection(TCategoryMode mode, TGender gender, QStringList categories = {}) {
    TSelection selection;
    selection.categoryMode = mode;
    selection.gender = gender;
    selection.categories = std::move(categories);
    return selection;
}

TEST(QueryTextTest, NameQueryByModeAndGender) {
    using enum TCategoryMode;
    using enum TGender;
    // Mode All drops the category part even when boxes are checked, and Either drops the gender
    // filter. Without a WHERE, two spaces are left between RNames and ORDER BY.
    const struct {
        TSelection selection;
        const char* query;
    } cases[] = {
        {Selection(All, Male),
         "SELECT * FROM RNames WHERE GENDER='male' ORDER BY RANDOM() LIMIT 1"},
        {Selection(All, Female),
         "SELECT * FROM RNames WHERE GENDER='female' ORDER BY RANDOM() LIMIT 1"},
        {Selection(All, Either), "SELECT * FROM RNames  ORDER BY RANDOM() LIMIT 1"},
        // Checked boxes are ignored in mode all.
        {Selection(All, Either, {"Danish"}), "SELECT * FROM RNames  ORDER BY RANDOM() LIMIT 1"},
        {Selection(Specific, Male, {"American", "Danish"}),
         "SELECT * FROM RNames WHERE (NAME_SET='American' OR NAME_SET='Danish' )  AND "
         "(GENDER='male') ORDER BY RANDOM() LIMIT 1"},
        {Selection(Specific, Female, {"Polish"}),
         "SELECT * FROM RNames WHERE (NAME_SET='Polish' )  AND (GENDER='female') ORDER BY "
         "RANDOM() LIMIT 1"},
        {Selection(Specific, Either, {"Polish"}),
         "SELECT * FROM RNames WHERE (NAME_SET='Polish' )  ORDER BY RANDOM() LIMIT 1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NameQuery(c.selection), QString::fromUtf8(c.query));
}

// English in any letter case comes out as Welsh. A trailing space or an accented É stops the
// match, so the comparison folds plain ASCII letters only. Single quotes are doubled as SQL
// escapes, so O'Hara's becomes O''Hara''s.
TEST(QueryTextTest, CategoryClauseServesEnglishByWelshAndQuotesValues) {
    using enum TCategoryMode;
    const struct {
        QStringList categories;
        const char* clause;
    } cases[] = {
        {{"English"}, "WHERE (NAME_SET='Welsh' ) "},
        {{"English", "Welsh"}, "WHERE (NAME_SET='Welsh' OR NAME_SET='Welsh' ) "},
        {{"eNGLISH"}, "WHERE (NAME_SET='Welsh' ) "},
        {{"English "}, "WHERE (NAME_SET='English ' ) "},
        {{"Énglish"}, "WHERE (NAME_SET='Énglish' ) "},
        {{"O'Hara's"}, "WHERE (NAME_SET='O''Hara''s' ) "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CategoryClause(Selection(Specific, TGender::Male, c.categories)),
                  QString::fromUtf8(c.clause));
}

TEST(QueryTextTest, AddressQueryForRandomAndChosenCountry) {
    // A default selection has no country chosen and yields the unfiltered random pick. Once
    // country is set, its name is quoted with any apostrophe doubled.
    TSelection selection;
    EXPECT_EQ(AddressQuery(selection), "SELECT * FROM RAddress ORDER BY RANDOM() LIMIT 1");
    selection.countryIndex = 28;
    selection.country = "United Kingdom";
    EXPECT_EQ(AddressQuery(selection),
              "SELECT * FROM RAddress WHERE Country='United Kingdom' ORDER BY RANDOM() LIMIT 1");
    selection.country = "Côte d'Ivoire";
    EXPECT_EQ(AddressQuery(selection),
              "SELECT * FROM RAddress WHERE Country='Côte d''Ivoire' ORDER BY RANDOM() LIMIT 1");
}

// Only A to Z fold: É and é stay unequal, and a trailing space makes texts differ.
TEST(QueryTextTest, SameTextAsciiFoldsOnlyAToZ) {
    EXPECT_TRUE(SameTextAscii("united kingdom", "United Kingdom"));
    EXPECT_TRUE(SameTextAscii("", ""));
    EXPECT_FALSE(SameTextAscii("United Kingdom ", "United Kingdom"));
    EXPECT_FALSE(SameTextAscii("ÉCOLE", "école"));
    EXPECT_FALSE(SameTextAscii("[", "{")); // not folded like letters
}

} // namespace
