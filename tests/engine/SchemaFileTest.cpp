/*
 * Tests for reading a YAML schema: ReadSchemaText either returns a TSchema or throws a
 * TSchemaError whose message starts with the file name, line and column of the fault and whose
 * status is 2. ParentsFirst then orders the schema's tables so that each comes after every table
 * its ref columns point to. The helpers build schema texts from one shared parent table, so that
 * the expected line and column numbers can be counted by hand. Other tests check the settings of
 * each column kind, and that a long chain of references is checked and ordered without walking
 * every path.
 */
#include "engine/schema/SchemaFile.h"

#include <gtest/gtest.h>

using namespace tavrinel::engine;

namespace {

// Returns the message of the TSchemaError that reading `text` as the file s.yaml throws, and
// checks on the way that its status is 2. A text that reads without error gives the marker "(no
// error)", which the tests compare against directly. Any other exception type is not caught here
// and fails the test.
std::string ErrorOf(const std::string& text) {
    try {
        ReadSchemaText(text, "s.yaml");
    } catch (const TSchemaError& error) {
        EXPECT_EQ(error.Status(), 2);
        return error.what();
    }
    return "(no error)";
}

// A parent table every case below can refer to, and a child table of it
// whose columns start on line 10.
const std::string Parent = "tables:\n"
                           "  p:\n"
                           "    count: 3\n"
                           "    columns:\n"
                           "      id: {sequence: {}, key: true}\n"
                           "      at: {date: {from: 2020-01-01, to: 2020-12-31}}\n";

std::string Child(const std::string& columns) {
    return Parent + "  c:\n    count: 2\n    columns:\n" + columns;
}

// Each case pairs a schema text with a piece its error message must contain. Matching a piece
// rather than the whole lets a message go on, for example with the list of accepted keys that
// follows "field, ".
TEST(SchemaFileTest, EachMistakeIsNamedWithItsLineAndColumn) {
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"tables: [a, b", "s.yaml:1:"},
        {"tables:\n  t:\n    colums: {}\n",
         "s.yaml:3:5: unknown key \"colums\"; did you mean columns? accepted here: count, people, "
         "columns"},
        {Child("      x: {sequense: {}}\n"),
         "s.yaml:10:11: unknown key \"sequense\"; did you mean sequence? accepted here: field, "},
        {Child("      x: {sequence: {}, uuid: {}}\n"), "s.yaml:10:25: column x has two kinds"},
        {Child("      x: {unique: true}\n"), "s.yaml:10:7: column x has no kind; give one of"},
        {Child("      x: {ref: q.id}\n"),
         "s.yaml:10:11: x refers to the table q, which the schema does not have"},
        {Child("      x: {ref: p.nope}\n"),
         "s.yaml:10:11: x refers to p.nope, a column the table does not have"},
        {Child("      x: {ref: p.id}\n      y: {ref: p.at, same_as: z}\n"),
         "s.yaml:11:31: same_as names z, a column table c does not have"},
        {Child("      x: {sequence: {}}\n      y: {ref: p.at, same_as: x}\n"),
         "s.yaml:11:31: same_as names x, which is not a ref column"},
        {"tables:\n  a:\n    count: 1\n    columns:\n      x: {ref: b.y}\n      y: {sequence: {}}\n"
         "  b:\n    count: 1\n    columns:\n      y: {ref: a.y}\n",
         "s.yaml:2:3: a cycle of references: a -> b -> a"},
        {"tables:\n  a:\n    count: 1\n    columns:\n      x: {sequence: {}}\n      y: {ref: "
         "a.x}\n",
         "s.yaml:6:11: a cycle of references: a -> a"},
        {Child("      x: {choice: [a], null: 1.5}\n"),
         "s.yaml:10:30: null must be a number from 0 to 1"},
        {Child("      x: {choice: []}\n"),
         "s.yaml:10:19: choice is empty: give at least one value"},
        {Child("      x: {choice: {a: 0, b: 0}}\n"), "the weights add up to 0"},
        {Child("      x: {integer: {min: 5, max: 1}}\n"), "min is greater than max"},
        {Child("      x: {decimal: {min: 0.001, max: 1}}\n"),
         "min must be a number with at most 2 digits after the point"},
        {Child("      x: {date: {from: 2020-02-30, to: 2021-01-01}}\n"),
         "from must be a date written YYYY-MM-DD"},
        {Child("      x: {date: {after: p.at, within_days: 3}}\n"),
         "s.yaml:10:25: after names a column of p: name the ref column whose row it is "
         "(REF.COLUMN), or add same_as naming it"},
        {Child("      x: {date: {after: y, within_days: 3}}\n"
               "      y: {date: {after: x, within_days: 3}}\n"),
         "a cycle of after and before: x comes back to itself"},
        {Child("      x: {date: {after: r.at}}\n      r: {ref: q.id}\n"),
         "s.yaml:11:11: r refers to the table q, which the schema does not have"},
        {Child("      x: {field: given_nam}\n"), "field \"given_nam\" is unknown"},
        {Child("      x: {field: given_name, unique: true}\n"),
         "unique: true takes these person fields: email, username"},
        {Child("      x: {choice: [a], key: true}\n"),
         "a key column is a sequence, a uuid, a pattern with {sequence} or a column with "
         "unique: true"},
        {Child("      x: {pattern: \"A-{digits}\"}\n"), "{digits} needs a width from 1 to 18"},
        {Parent + "  c:\n    count: 1\n    people: {country: Atlantis}\n    columns:\n"
                  "      x: {uuid: {}}\n",
         "s.yaml:9:23: country \"Atlantis\" is unknown; accepted:"},
        {Parent + "  c:\n    count: 1\n    people: {country: Norway}\n    columns:\n"
                  "      x: {field: email}\n",
         "s.yaml:9:13: country changes nothing here: no column takes a field of the people of "
         "table c from an address or its country"},
        {"x: &a [1]\ny: *a\n", "s.yaml:2:4: aliases (*name) are not accepted in a schema"},
        {"tables: {}\n---\ntables: {}\n", "the file holds more than one YAML document"},
        {"seed: 1\n", "the schema has no tables"},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        // ErrorOf runs twice: once for the search, and once to print the whole message when the
        // piece is missing.
        EXPECT_NE(ErrorOf(text).find(message), std::string::npos) << ErrorOf(text);
    }
}

// In childReads, e.city names d_c as its person. d_c refers to d.c_id, which refers in turn to
// c.id, so the city is of c's people and c's country setting counts. In the second text the
// table's own national_id column takes the country. Neither text should raise the "country changes
// nothing here" error.
TEST(SchemaFileTest, APeoplesCountryIsReadByTheirOwnFieldsOrAChildsThroughRefs) {
    // d's city is of c's people, through a ref to a ref.
    const std::string childReads =
        "tables:\n  c:\n    count: 1\n    people: {country: DE}\n    columns:\n"
        "      id: {sequence: {}, key: true}\n  d:\n    count: 1\n    columns:\n"
        "      id: {sequence: {}, key: true}\n      c_id: {ref: c.id}\n"
        "  e:\n    count: 1\n    columns:\n      d_c: {ref: d.c_id}\n"
        "      city: {field: city, person: d_c}\n";
    EXPECT_EQ(ErrorOf(childReads), "(no error)");
    EXPECT_EQ(ErrorOf("tables:\n  c:\n    count: 1\n    people: {country: Norway}\n"
                      "    columns:\n      n: {field: national_id}\n"),
              "(no error)");
}

// Tables in a chain, each referring twice to the one before: 2^n paths of
// references, which a check that walks every path never finishes.
std::string Chain(int tables) {
    // Builds tables t0 to t(n-1), each with a key id. Every table after t0 has two columns, a and
    // b, that both refer to the id of the table before it.
    std::string text = "tables:\n";
    for (int i = 0; i < tables; ++i) {
        text += "  t" + std::to_string(i) +
                ":\n    count: 2\n    columns:\n"
                "      id: {sequence: {}, key: true}\n";
        if (i > 0)
            for (const char* ref : {"a", "b"})
                text +=
                    std::string("      ") + ref + ": {ref: t" + std::to_string(i - 1) + ".id}\n";
    }
    return text;
}

// With 26 and 40 tables, the two refs per table give 2^25 and 2^39 paths back to t0. Each table
// refers only to the one before it, so the parents-first order must equal the file's order.
TEST(SchemaFileTest, AChainOfTablesIsCheckedInOnePassAndOrderedParentsFirst) {
    for (const int tables : {26, 40}) {
        const TSchema schema = ReadSchemaText(Chain(tables), "s.yaml");
        const std::vector<const TSchemaTable*> ordered = ParentsFirst(schema);
        ASSERT_EQ(ordered.size(), std::size_t(tables));
        for (int i = 0; i < tables; ++i)
            EXPECT_EQ(ordered[i]->name, "t" + std::to_string(i));
    }
    // The first table referring to the last closes the chain into a cycle.
    const std::string cycle = Chain(40);
    EXPECT_NE(ErrorOf(cycle.substr(0, cycle.find("  t1:")) + "      z: {ref: t39.id}\n" +
                      cycle.substr(cycle.find("  t1:")))
                  .find("s.yaml:2:3: a cycle of references: t0 -> t39 -> t38"),
              std::string::npos);
}

// Tables in the file's order, each after the tables it refers to.
TEST(SchemaFileTest, ParentsComeFirstInTheFilesOrderOtherwise) {
    // orders refers to customers and products, which both come later in the file. notes refers to
    // nothing.
    const TSchema schema = ReadSchemaText(
        "tables:\n"
        "  orders:\n    count: 1\n    columns:\n      c: {ref: customers.id}\n"
        "      p: {ref: products.id}\n"
        "  notes:\n    count: 1\n    columns:\n      id: {sequence: {}}\n"
        "  products:\n    count: 1\n    columns:\n      id: {sequence: {}, key: true}\n"
        "  customers:\n    count: 1\n    columns:\n      id: {sequence: {}, key: true}\n",
        "s.yaml");
    std::vector<std::string> names;
    for (const TSchemaTable* table : ParentsFirst(schema))
        names.push_back(table->name);
    // Only orders moves, to after the two tables it refers to. notes, products and customers keep
    // their order in the file.
    EXPECT_EQ(names, (std::vector<std::string>{"notes", "products", "customers", "orders"}));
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
    // The count "1_007" is read with its underscore as a digit separator, giving 1007.
    EXPECT_EQ(table.count, 1007u);
    EXPECT_EQ(table.people.gender, tavrinel::TGender::Female);
    EXPECT_EQ(table.people.ages.min, 20);
    const TSchemaColumn& id = table.columns[0];
    // "C-{sequence:04}-{{x}}" splits into three parts: the text "C-", a sequence of width 4, and
    // the text "-{x}", in which each doubled brace became one.
    ASSERT_EQ(id.pattern.size(), 3u);
    EXPECT_EQ(id.pattern[1].width, 4);
    EXPECT_EQ(id.pattern[2].text, "-{x}");
    EXPECT_TRUE(table.columns[1].zipf);
    // within_days is kept in seconds, so 2 days is 2 × 86400.
    EXPECT_EQ(table.columns[3].within, 2 * 86400);
    ASSERT_EQ(table.columns[3].after.size(), 1u);
    EXPECT_EQ(table.columns[3].after[0].Written(), "p.at");
    // Decimal bounds are kept as whole numbers scaled by 10^scale. With scale 3, -1.5 becomes
    // -1500 and 20 becomes 20000.
    EXPECT_EQ(table.columns[4].low, -1500);
    EXPECT_EQ(table.columns[4].high, 20000);
    // The weights a: 1 and b: 3 become cumulative fractions of their total of 4: 1/4 = 0.25, then
    // 4/4 = 1.
    EXPECT_EQ(table.columns[5].cumulative, (std::vector<double>{0.25, 1}));
    EXPECT_EQ(table.columns[5].nullRatio, 0.25);
}

} // namespace
