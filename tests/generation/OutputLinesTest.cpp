/*
 * Tests TStrings and CountingLines. Add splits text only at CR LF pairs, and Text ends every line
 * with CR LF. In CountingLines, nested BeginUpdate and EndUpdate calls hold back change reports
 * until the outermost EndUpdate.
 */
#include "generation/OutputLines.h"

#include "support/CountingLines.h"

#include <gtest/gtest.h>

using namespace tavrinel;
using namespace tavrinel::testing;

namespace {

TEST(OutputLinesTest, AddSplitsCrLfPairsIntoLines) {
    TStrings lines;
    lines.Add("Name:");
    lines.Add("\r\nAddress:\r\n12 Oak Street");
    lines.Add("a\nb\rc");
    // The leading CR LF of the second Add yields the empty line before Address:, while the lone LF
    // and CR of the third Add stay inside one line.
    EXPECT_EQ(lines.Lines(), QStringList({"Name:", "", "Address:", "12 Oak Street", "a\nb\rc"}));
}

TEST(OutputLinesTest, TextEndsEveryLineWithCrLf) {
    TStrings lines;
    EXPECT_EQ(lines.Text(), "");
    lines.Add("");
    EXPECT_EQ(lines.Text(), "\r\n");
    lines.Add("Ana");
    EXPECT_EQ(lines.Text(), "\r\nAna\r\n");
    lines.Clear();
    EXPECT_EQ(lines.Text(), "");
}

TEST(OutputLinesTest, NestedBatchShowsItsChangesOnceWhenTheOutermostEnds) {
    CountingLines lines;
    lines.BeginUpdate();
    lines.BeginUpdate();
    lines.Clear();
    lines.Add("one");
    lines.EndUpdate();
    // The inner EndUpdate only lowers the depth to one, so nothing is reported yet.
    EXPECT_EQ(lines.changes, 0);
    lines.Add("two");
    lines.EndUpdate();
    EXPECT_EQ(lines.changes, 1);
    EXPECT_FALSE(lines.Updating());

    lines.EndUpdate(); // unbalanced end is harmless
    lines.Add("three");
    EXPECT_EQ(lines.changes, 2);
}

} // namespace
