#include "engine/schema/SchemaFile.h"

#include <gtest/gtest.h>

using namespace tavrinel::engine;

namespace {

std::string ErrorOf(const std::string& text) {
    try {
        ReadSchemaText(text, "s.yaml");
    } catch (const TSchemaError& error) {
        EXPECT_EQ(error.Status(), 2);
        return error.what();
    }
    return "(no error)";
}

// A parent table every case below can refer to.
const std::string Parent = "tables:\n"
                           "  p:\n"
                           "    columns:\n"
                           "      id: {sequence: {}, key: true}\n"
                           "      at: {date: {from: 2020-01-01, to: 2020-12-31}}\n";

TEST(SchemaFileTest, EachMistakeIsNamedWithItsLineAndColumn) {
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"tables: [a, b", "s.yaml:1:"},
        {"tables:\n  t:\n    colums: {}\n", "s.yaml:3:5: unknown key \"colums\"; accepted here: "
                                            "count, people, columns"},
        {Parent + "  c:\n    columns:\n      x: {sequense: {}}\n",
         "s.yaml:8:7: column x has no kind; give one of"},
        {Parent + "  c:\n    columns:\n      x: {sequence: {}, uuid: {}}\n",
         "s.yaml:8:25: column x has two kinds"},
        {Parent + "  c:\n    columns:\n      x: {ref: q.id}\n",
         "s.yaml:8:11: x refers to the table q, which the schema does not have"},
        {Parent + "  c:\n    columns:\n      x: {ref: p.nope}\n",
         "s.yaml:8:11: x refers to p.nope, a column the table does not have"},
        {Parent + "  c:\n    columns:\n      x: {ref: p.id}\n      y: {ref: p.at, same_as: z}\n",
         "s.yaml:9:31: same_as names z, a column table c does not have"},
        {Parent + "  c:\n    columns:\n      x: {sequence: {}}\n      y: {ref: p.at, same_as: x}\n",
         "s.yaml:9:31: same_as names x, which is not a ref column"},
        {"tables:\n  a:\n    columns:\n      x: {ref: b.y}\n      y: {sequence: {}}\n"
         "  b:\n    columns:\n      y: {ref: a.y}\n",
         "a cycle of references: a -> b -> a"},
        {"tables:\n  a:\n    columns:\n      x: {sequence: {}}\n      y: {ref: a.x}\n",
         "s.yaml:5:11: a cycle of references: a -> a"},
        {Parent + "  c:\n    columns:\n      x: {choice: [a], null: 1.5}\n",
         "s.yaml:8:30: null must be a number from 0 to 1"},
        {Parent + "  c:\n    columns:\n      x: {choice: []}\n",
         "s.yaml:8:19: choice is empty: give at least one value"},
        {Parent + "  c:\n    columns:\n      x: {choice: {a: 0, b: 0}}\n",
         "the weights add up to 0"},
        {Parent + "  c:\n    columns:\n      x: {integer: {min: 5, max: 1}}\n",
         "min is greater than max"},
        {Parent + "  c:\n    columns:\n      x: {decimal: {min: 0.001, max: 1}}\n",
         "min must be a number with at most 2 digits after the point"},
        {Parent + "  c:\n    columns:\n      x: {date: {from: 2020-02-30, to: 2021-01-01}}\n",
         "from must be a date written YYYY-MM-DD"},
        {Parent + "  c:\n    columns:\n      x: {date: {after: p.at, within_days: 3}}\n",
         "after names a column of p: add same_as naming the ref column whose row it is"},
        {Parent + "  c:\n    columns:\n      x: {date: {after: y, within_days: 3}}\n"
                  "      y: {date: {after: x, within_days: 3}}\n",
         "a cycle of after: x comes after itself"},
        {Parent + "  c:\n    columns:\n      x: {field: given_nam}\n",
         "field \"given_nam\" is unknown"},
        {Parent + "  c:\n    columns:\n      x: {field: given_name, unique: true}\n",
         "unique: true takes these person fields: email, username"},
        {Parent + "  c:\n    columns:\n      x: {choice: [a], key: true}\n",
         "a key column is a sequence, a uuid, a pattern with {sequence} or a column with "
         "unique: true"},
        {Parent + "  c:\n    columns:\n      x: {pattern: \"A-{digits}\"}\n",
         "{digits} needs a width from 1 to 18"},
        {Parent + "  c:\n    people: {country: Atlantis}\n    columns:\n      x: {uuid: {}}\n",
         "s.yaml:7:23: country \"Atlantis\" is unknown; accepted:"},
        {"x: &a [1]\ny: *a\n", "s.yaml:2:4: aliases (*name) are not accepted in a schema"},
        {"tables: {}\n---\ntables: {}\n", "the file holds more than one YAML document"},
        {"seed: 1\n", "the schema has no tables"},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        EXPECT_NE(ErrorOf(text).find(message), std::string::npos) << ErrorOf(text);
    }
}

TEST(SchemaFileTest, ReadsEveryKindWithItsSettings) {
    const TSchema schema = ReadSchemaText(
        Parent + "  c:\n    count: 1_007\n    people: {gender: female, age: 20-30}\n    columns:\n"
                 "      id: {pattern: \"C-{sequence:04}-{{x}}\", key: true}\n"
                 "      p_id: {ref: p.id, pick: zipf}\n"
                 "      p_at: {ref: p.at, same_as: p_id}\n"
                 "      later: {timestamp: {after: p.at, within_days: 2}, same_as: p_id}\n"
                 "      amount: {decimal: {min: -1.5, max: 20, scale: 3, distribution: normal}}\n"
                 "      note: {choice: {a: 1, b: 3}, null: 0.25}\n",
        "s.yaml");
    ASSERT_EQ(schema.tables.size(), 2u);
    const TSchemaTable& table = schema.tables[1];
    EXPECT_EQ(table.count, 1007u);
    EXPECT_EQ(table.people.gender, tavrinel::TGender::Female);
    EXPECT_EQ(table.people.ages.min, 20);
    const TSchemaColumn& id = table.columns[0];
    ASSERT_EQ(id.pattern.size(), 3u);
    EXPECT_EQ(id.pattern[1].width, 4);
    EXPECT_EQ(id.pattern[2].text, "-{x}");
    EXPECT_TRUE(table.columns[1].zipf);
    EXPECT_EQ(table.columns[3].within, 2 * 86400);
    EXPECT_EQ(table.columns[4].low, -1500);
    EXPECT_EQ(table.columns[4].high, 20000);
    EXPECT_EQ(table.columns[5].cumulative, (std::vector<double>{0.25, 1}));
    EXPECT_EQ(table.columns[5].nullRatio, 0.25);
}

} // namespace
