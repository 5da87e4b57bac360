/*
 * Checks grid cell placement and anchored resizing against tables of hand-worked expected
 * rectangles.
 */
#include "ui/Anchors.h"
#include "ui/GridPanel.h"

#include <gtest/gtest.h>

using namespace tavrinel;

namespace {

// The fixed arguments match a one-pixel border and a 4 by 8 grid: at 719 wide, cells are 717 / 4 =
// 179 wide, so column 0's box sits at 1 + (179 - 115) / 2 = 33, and row 0 sits at 1 + (27 - 20) /
// 2 = 4.
TEST(GridCellControlRectTest, CellsAreWholePixelsWithTheLeftoverToTheLastColumnAndRow) {
    const QSize box(115, 20);
    const struct {
        QSize panel;
        int column, row;
        QRect expected;
    } cases[] = {
        // 717 x 221 inside the border: cells 179 (last 180) x 27 (last 32).
        {{719, 223}, 0, 0, {33, 4, 115, 20}},
        {{719, 223}, 3, 0, {570, 4, 115, 20}},
        {{719, 223}, 1, 6, {212, 166, 115, 20}},
        {{719, 223}, 2, 7, {391, 196, 115, 20}},
        // Cells narrower than the box narrow it, aligned to the cell.
        {{446, 223}, 0, 0, {1, 4, 111, 20}},
        {{446, 223}, 3, 5, {334, 139, 111, 20}},
        {{300, 100}, 1, 1, {75, 13, 74, 12}},
        // Leftover pixels widen the last column only.
        {{1147, 223}, 2, 0, {658, 4, 115, 20}},
        {{1147, 223}, 3, 0, {945, 4, 115, 20}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GridCellControlRect(c.panel, 1, 4, 8, c.column, c.row, box), c.expected)
            << c.panel.width() << " " << c.column << "," << c.row;
}

// The parent is 273 narrower and 102 shorter than the design: with left and right the width
// shrinks from 719 to 446, with right alone x becomes 24 - 273 = -249, and with left and bottom y
// becomes 402 - 102 = 300.
TEST(AnchoredRectTest, EdgesFollowTheirAnchors) {
    const QRect design(24, 402, 719, 35);
    const QSize designParent(773, 702);
    const QSize parent(500, 600);
    const struct {
        const char* anchors;
        QRect expected;
    } cases[] = {
        {"", {24, 402, 719, 35}},
        {"left,top", {24, 402, 719, 35}},
        {"left,top,right", {24, 402, 446, 35}},
        {"left,top,right,bottom", {24, 402, 446, 0}}, // never a negative size
        {"top,right", {-249, 402, 719, 35}},
        {"left,bottom", {24, 300, 719, 35}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AnchoredRect(design, designParent, parent,
                               TAnchorSet::Parse(QString::fromLatin1(c.anchors))),
                  c.expected)
            << c.anchors;
}

// The centre, 386.5, is half of 773; half of 500 less 30.5 is 219.5, which gives x 220, and the
// bottom anchor moves y to 675 - 102 = 573.
TEST(AnchoredRectTest, UnanchoredAxisKeepsItsCentreProportion) {
    // Centred in 773, the label stays centred in 500 and in 1546.
    const QRect label(356, 675, 61, 22);
    const TAnchorSet bottomOnly = TAnchorSet::Parse("bottom");
    EXPECT_EQ(AnchoredRect(label, {773, 702}, {500, 600}, bottomOnly), QRect(220, 573, 61, 22));
    EXPECT_EQ(AnchoredRect(label, {773, 702}, {1546, 702}, bottomOnly), QRect(743, 675, 61, 22));
}

} // namespace
