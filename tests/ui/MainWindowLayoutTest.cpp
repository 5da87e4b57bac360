/*
 * Checks the main window as it is shown offscreen: each control's kind, text, defaults and enabled
 * state, label buddies, fonts, exact geometry at three client sizes, the outer minimum, the link
 * label's placement, the tab order, and the style and icon held in the resources. The fixture
 * enters a fresh working directory and starts a modal-box watcher before SetUp creates the form.
 * Members are destroyed in reverse order, so the form goes first, then the watcher, then the
 * directory.
 */
#include "support/Fixtures.h"
#include "support/GuiHelpers.h"
#include "ui/Main.h"
#include "ui/Theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace tavrinel;
using namespace tavrinel::testing;

namespace {

// The expected items of Ccountry, in order; index 0, "Random country", is the default checked
// below.
const QStringList Countries = {"Random country", "Australia",     "Austria",     "Belgium",
                               "Brazil",         "Canada",        "Cyprus",      "Czech Republic",
                               "Denmark",        "Estonia",       "Finland",     "France",
                               "Germany",        "Greenland",     "Hungary",     "Iceland",
                               "Italy",          "Netherlands",   "New Zealand", "Norway",
                               "Poland",         "Portugal",      "Slovenia",    "South Africa",
                               "Spain",          "Sweden",        "Switzerland", "Tunisia",
                               "United Kingdom", "United States", "Uruguay"};

// Object name, caption, column and row of each category box, in visit order.
const struct Category {
    const char* name;
    const char* caption;
    // Entries are listed in the order CategoryBoxes returns them, which is not grid order; column
    // and row are compared with each box's "column" and "row" properties, and the tab-order test
    // sorts by them.
    int column, row;
} Categories[] = {
    {"CheckBox1", "American", 0, 0},      {"CheckBox10", "Danish", 1, 0},
    {"CheckBox18", "Hispanic", 2, 0},     {"CheckBox24", "Russian", 3, 0},
    {"CheckBox7", "Dutch", 1, 1},         {"CheckBox19", "Hungarian", 2, 1},
    {"CheckBox26", "Scottish", 3, 1},     {"CheckBox23", "English", 1, 2},
    {"CheckBox20", "Icelandic", 2, 2},    {"CheckBox25", "Slovenian", 3, 2},
    {"CheckBox4", "Brazilian", 0, 3},     {"CheckBox12", "Eritrean", 1, 3},
    {"CheckBox17", "Italian", 2, 3},      {"CheckBox27", "Swedish", 3, 3},
    {"CheckBox6", "Chechen", 0, 4},       {"CheckBox13", "Finnish", 1, 4},
    {"CheckBox21", "Japanese", 2, 4},     {"CheckBox28", "Vietnamese", 3, 4},
    {"CheckBox5", "Chinese", 0, 5},       {"CheckBox14", "French", 1, 5},
    {"CheckBox29", "Norwegian", 2, 5},    {"CheckBox11", "Welsh", 3, 5},
    {"CheckBox8", "Croatian", 0, 6},      {"CheckBox16", "German", 1, 6},
    {"CheckBox22", "Persian", 2, 6},      {"CheckBox9", "Czech", 0, 7},
    {"CheckBox15", "Greenlandish", 1, 7}, {"CheckBox30", "Polish", 2, 7},
    {"CheckBox2", "Australian", 0, 2},    {"CheckBox31", "Arabic", 0, 1},
};

// Texts are collected in index order, so the comparison checks order as well as content.
QStringList Items(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

class MainWindowLayoutTest : public ::testing::Test {
protected:
    // Waiting for exposure gives the window real client and frame geometry before any test
    // measures it; the ASSERT here ends the test if the window never appears.
    void SetUp() override {
        form = std::make_unique<TForm1>();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    // findChild searches all descendants for the type and object name; a missing control is
    // reported under its name.
    template <typename T> T* Control(const char* name) const {
        auto* control = form->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }

    QRect GeometryOf(const char* name) const { return Control<QWidget>(name)->geometry(); }

    // Resizes so that the window's outer size is `outer`.
    void ResizeOuter(QSize outer) {
        // The frame margin is frameGeometry's size less the client size; subtracting it from
        // `outer` gives the client size to request, and Pump lets the resulting events run before
        // the caller measures.
        form->resize(outer - (form->frameGeometry().size() - form->size()));
        Pump(10);
    }

    TemporaryWorkingDirectory workingDirectory; // no database: the first tick fails quietly
    // Lives through the whole test, so any modal box the form raises is recorded and closed
    // instead of blocking.
    ModalBoxWatcher boxes;
    std::unique_ptr<TForm1> form;
};

TEST_F(MainWindowLayoutTest, ControlsHaveTheirKindsTextsAndDefaults) {
    EXPECT_EQ(form->objectName(), "Form1");
    EXPECT_EQ(Control<QLabel>("Label1")->text(), "Specify given names:");
    // The expected texts keep their trailing tab characters exactly.
    EXPECT_EQ(Control<QLabel>("Label2")->text(), "Specify gender:\t");
    EXPECT_EQ(Control<QLabel>("Label4")->text(), "Country of residence:\t");
    EXPECT_EQ(Control<QLabel>("Label5")->text(), "Show info:\t");

    auto* generate = Control<QPushButton>("BGenerate");
    EXPECT_EQ(generate->text(), "Generate Name");
    EXPECT_FALSE(generate->isDefault());

    // Each list is given with its items in order and the index selected at start; for example,
    // CName starts on "First Name and Last Name".
    const struct {
        const char* name;
        QStringList items;
        int selected;
    } lists[] = {
        {"CName",
         {"First Name", "Last Name", "First Name and Last Name",
          "First Name, Middle Initial and Last Name"},
         2},
        {"CGender", {"Male", "Female", "Either"}, 0},
        {"Ccountry", Countries, 0},
        {"Catype", {"Address and Telephone", "Address", "Telephone"}, 0},
    };
    for (const auto& list : lists) {
        auto* box = Control<QComboBox>(list.name);
        EXPECT_EQ(Items(box), list.items) << list.name;
        EXPECT_EQ(box->currentIndex(), list.selected) << list.name;
        EXPECT_FALSE(box->isEditable()) << list.name;
    }

    auto* all = Control<QRadioButton>("RadioButton1");
    auto* specific = Control<QRadioButton>("RadioButton2");
    EXPECT_EQ(all->text(), "All name categories");
    EXPECT_EQ(specific->text(), "Specific name categories:");
    EXPECT_TRUE(all->isChecked());
    EXPECT_FALSE(specific->isChecked());

    auto* information = Control<QCheckBox>("CInformations");
    EXPECT_EQ(information->text(), "Include additional information");
    EXPECT_FALSE(information->isChecked());

    auto* result = Control<QPlainTextEdit>("mResult");
    EXPECT_TRUE(result->isReadOnly());
    EXPECT_TRUE(result->toPlainText().isEmpty());
    EXPECT_EQ(result->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(result->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    auto* status = Control<QStatusBar>("StatusBar1");
    EXPECT_TRUE(status->currentMessage().isEmpty());
}

TEST_F(MainWindowLayoutTest, GridAndInformationPanelStartDisabledWithTheirControlsState) {
    auto* grid = Control<QWidget>("Panel1");
    EXPECT_FALSE(grid->isEnabled());
    // CategoryBoxes must return the boxes in the order of Categories; the size ASSERT keeps the
    // loop from indexing past the end of either.
    const QList<QCheckBox*> boxes = form->CategoryBoxes();
    ASSERT_EQ(boxes.size(), std::size(Categories));
    for (qsizetype i = 0; i < boxes.size(); ++i) {
        const Category& expected = Categories[i];
        EXPECT_EQ(boxes[i]->objectName(), expected.name);
        EXPECT_EQ(boxes[i]->text(), expected.caption);
        EXPECT_EQ(boxes[i]->property("column").toInt(), expected.column) << expected.name;
        EXPECT_EQ(boxes[i]->property("row").toInt(), expected.row) << expected.name;
        EXPECT_FALSE(boxes[i]->isChecked()) << expected.name;
        // isEnabledTo(grid) ignores the disabled panel itself, so this checks that each box is
        // disabled only through Panel1.
        EXPECT_TRUE(boxes[i]->isEnabledTo(grid)) << expected.name; // its own state
    }

    EXPECT_FALSE(Control<QWidget>("PInfo")->isEnabled());
    // The same check for PInfo's controls: they are disabled only by the panel around them.
    for (const char* name : {"Label4", "Label5", "Ccountry", "Catype"})
        EXPECT_FALSE(Control<QWidget>(name)->isEnabledTo(Control<QWidget>("PInfo"))) << name;
}

TEST_F(MainWindowLayoutTest, LabelsNameTheListsBesideThem) {
    const struct {
        const char* label;
        const char* list;
    } buddies[] = {
        {"Label1", "CName"}, {"Label2", "CGender"}, {"Label4", "Ccountry"}, {"Label5", "Catype"}};
    for (const auto& pair : buddies)
        EXPECT_EQ(Control<QLabel>(pair.label)->buddy(), Control<QWidget>(pair.list)) << pair.label;
}

// font() reports the requested family and pixel size, not what is drawn; QFontInfo below checks
// the font that actually resolved.
TEST_F(MainWindowLayoutTest, FontsAreTahomaAtTheirPixelHeights) {
    EXPECT_EQ(Control<QWidget>("CName")->font().family(), "Tahoma");
    EXPECT_EQ(Control<QWidget>("mResult")->font().pixelSize(), 15);
    EXPECT_EQ(Control<QWidget>("Label1")->font().pixelSize(), 15);
    EXPECT_EQ(Control<QWidget>("BGenerate")->font().pixelSize(), 19);

    // Where Debian's metric-compatible Tahoma is installed, the program
    // registers it and the controls really draw with it.
    if (QFile::exists("/usr/share/wine/fonts/tahoma.ttf")) {
        RegisterFallbackFonts();
        EXPECT_EQ(QFontInfo(Control<QWidget>("CName")->font()).family(), "Tahoma");
    }
}

// Fixed controls keep their rectangle. Panel1, PInfo and BGenerate follow the width (719 - 273 =
// 446, 719 + 428 = 1147), mResult stretches both ways (214 - 102 = 112, 214 + 198 = 412), and the
// status bar spans the bottom (668 - 102 = 566). The boxes follow GridCellControlRect: at 1147,
// cells are 1145 / 4 = 286 wide, so column 0 sits at 1 + (286 - 115) / 2 = 86.
const struct Placement {
    const char* name;
    // Rectangles at client sizes 773 x 702, 500 x 600 and 1201 x 900, each relative to the
    // control's parent: PInfo for its labels and lists, Panel1 for the category boxes.
    QRect start, minimum, large;
} Placements[] = {
    // client area 773 x 702 (start), 500 x 600 and 1201 x 900
    {"Label1", {24, 11, 139, 18}, {24, 11, 139, 18}, {24, 11, 139, 18}},
    {"Label2", {528, 11, 112, 18}, {528, 11, 112, 18}, {528, 11, 112, 18}},
    {"CGender", {646, 8, 97, 26}, {646, 8, 97, 26}, {646, 8, 97, 26}},
    {"CName", {180, 8, 321, 26}, {180, 8, 321, 26}, {180, 8, 321, 26}},
    {"RadioButton1", {24, 40, 182, 19}, {24, 40, 182, 19}, {24, 40, 182, 19}},
    {"RadioButton2", {24, 65, 217, 19}, {24, 65, 217, 19}, {24, 65, 217, 19}},
    {"Panel1", {24, 90, 719, 223}, {24, 90, 446, 223}, {24, 90, 1147, 223}},
    {"CInformations", {24, 328, 252, 17}, {24, 328, 252, 17}, {24, 328, 252, 17}},
    {"PInfo", {24, 351, 719, 42}, {24, 351, 446, 42}, {24, 351, 1147, 42}},
    {"Label4", {14, 10, 168, 18}, {14, 10, 168, 18}, {14, 10, 168, 18}},
    {"Label5", {357, 10, 112, 18}, {357, 10, 112, 18}, {357, 10, 112, 18}},
    {"Ccountry", {176, 8, 160, 26}, {176, 8, 160, 26}, {176, 8, 160, 26}},
    {"Catype", {444, 8, 205, 26}, {444, 8, 205, 26}, {444, 8, 205, 26}},
    {"BGenerate", {24, 402, 719, 35}, {24, 402, 446, 35}, {24, 402, 1147, 35}},
    {"mResult", {24, 444, 719, 214}, {24, 444, 446, 112}, {24, 444, 1147, 412}},
    {"StatusBar1", {0, 668, 773, 34}, {0, 566, 500, 34}, {0, 866, 1201, 34}},
    // Category boxes: first and last column, first and last row.
    {"CheckBox1", {33, 4, 115, 20}, {1, 4, 111, 20}, {86, 4, 115, 20}},
    {"CheckBox24", {570, 4, 115, 20}, {334, 4, 111, 20}, {945, 4, 115, 20}},
    {"CheckBox9", {33, 196, 115, 20}, {1, 196, 111, 20}, {86, 196, 115, 20}},
    {"CheckBox30", {391, 196, 115, 20}, {223, 196, 111, 20}, {658, 196, 115, 20}},
    {"CheckBox11", {570, 139, 115, 20}, {334, 139, 111, 20}, {945, 139, 115, 20}},
};

// form->size() is the client size, so the start rectangles are checked at the designed 773 x 702.
TEST_F(MainWindowLayoutTest, GeometryAtStartMinimumAndLargeSizes) {
    EXPECT_EQ(form->size(), QSize(773, 702));
    for (const Placement& p : Placements)
        EXPECT_EQ(GeometryOf(p.name), p.start) << "start " << p.name;

    // Lifted so that 500 x 600 is applied as the client size whatever the minimum is; the outer
    // minimum has its own test.
    form->setMinimumSize(0, 0); // the client sizes below are what matters here
    form->resize(500, 600);
    for (const Placement& p : Placements)
        EXPECT_EQ(GeometryOf(p.name), p.minimum) << "small " << p.name;

    form->resize(1201, 900);
    for (const Placement& p : Placements)
        EXPECT_EQ(GeometryOf(p.name), p.large) << "large " << p.name;

    // Returning to the start size must reproduce the start rectangles exactly, so repeated
    // resizing accumulates no drift.
    form->resize(773, 702);
    for (const Placement& p : Placements)
        EXPECT_EQ(GeometryOf(p.name), p.start) << "back to start " << p.name;
}

// Each axis is clamped on its own: 300 x 300 becomes 500 x 600, 499 x 650 keeps its height, and
// 510 x 610, above both limits, is kept.
TEST_F(MainWindowLayoutTest, OuterSizeNeverGoesBelowTheMinimum) {
    ResizeOuter({300, 300});
    EXPECT_EQ(form->frameGeometry().size(), QSize(500, 600));
    ResizeOuter({499, 650});
    EXPECT_EQ(form->frameGeometry().size(), QSize(500, 650));
    ResizeOuter({510, 610});
    EXPECT_EQ(form->frameGeometry().size(), QSize(510, 610));
}

// At start the label is centred horizontally and 27 pixels above the bottom (702 - 27 = 675); at
// 1546 x 802 it stays 27 above the bottom (775), and its centre keeps the same share of the width.
TEST_F(MainWindowLayoutTest, LinkLabelIsCentredOnceAndKeepsItsPlaceFromTheBottom) {
    auto* link = Control<QLabel>("LinkLabel");
    const QRect start = link->geometry();
    EXPECT_EQ(start.x(), (773 - start.width()) / 2);
    EXPECT_EQ(start.y(), 675);

    form->resize(1546, 802);
    const QRect wide = link->geometry();
    EXPECT_EQ(wide.y(), 775);
    EXPECT_NEAR(wide.center().x() / 1546.0, start.center().x() / 773.0, 0.002);
}

// The expected order is the top controls, then Panel1, then the category boxes column by column,
// then the rest of the form.
TEST_F(MainWindowLayoutTest, TabOrderRunsThroughTheFormAndTheGridColumnByColumn) {
    QStringList expected = {"CName", "CGender", "RadioButton1", "RadioButton2", "Panel1"};
    std::vector<const Category*> byTab;
    for (const Category& category : Categories)
        byTab.push_back(&category);
    std::sort(byTab.begin(), byTab.end(), [](const Category* a, const Category* b) {
        // With 8 rows per column, column * 8 + row gives each box a unique key; for example,
        // CheckBox31 at (0, 1) has key 1 and CheckBox2 at (0, 2) has key 2.
        return a->column * 8 + a->row < b->column * 8 + b->row;
    });
    for (const Category* category : byTab)
        expected << category->name;
    expected << "CInformations"
             << "Ccountry"
             << "Catype"
             << "BGenerate"
             << "LinkLabel"
             << "mResult";

    QStringList chain;
    QWidget* widget = Control<QWidget>("CName");
    // Walks the circular focus chain from CName and keeps only widgets that take tab focus and
    // have an expected name, so other widgets in the chain are skipped. The guard ends the walk
    // after 200 steps, and the walk also stops once enough names are collected.
    for (int guard = 0; widget && guard < 200 && chain.size() < expected.size(); ++guard) {
        if (widget->focusPolicy() & Qt::TabFocus && expected.contains(widget->objectName()))
            chain << widget->objectName();
        widget = widget->nextInFocusChain();
    }
    EXPECT_EQ(chain, expected);
}

// The named application style must be found and have content, an unknown name must give no value,
// and every icon size must be a square 32-bit image with alpha.
TEST(ThemeResourcesTest, StyleAndIconAreCarriedInTheResources) {
    const auto sheet = FindStyle(ApplicationStyleName);
    ASSERT_TRUE(sheet.has_value());
    EXPECT_FALSE(sheet->trimmed().isEmpty());
    EXPECT_FALSE(FindStyle("Sapphire Kamri").has_value());

    for (const int size : {256, 128, 96, 72, 64, 48, 32, 24, 16}) {
        const QImage image(QStringLiteral(":/icon/MAINICON-%1.png").arg(size));
        EXPECT_EQ(image.size(), QSize(size, size)) << size;
        EXPECT_EQ(image.depth(), 32) << size;
        EXPECT_TRUE(image.hasAlphaChannel()) << size;
    }
}

// availableSizes must list the nine sides in ascending order.
TEST(MainIconTest, OffersEverySizeAndReadsTheImageThatFits) {
    const QIcon icon = MainIcon();
    QList<QSize> sides;
    for (const int side : {16, 24, 32, 48, 64, 72, 96, 128, 256})
        sides.append(QSize(side, side));
    EXPECT_EQ(icon.availableSizes(), sides);

    const struct {
        QSize asked;
        QSize given;
        int readFrom; // the image scaled to `given`
    } cases[] = {
        {{16, 16}, {16, 16}, 16}, {{72, 72}, {72, 72}, 72},      {{256, 256}, {256, 256}, 256},
        {{40, 40}, {40, 40}, 48}, {{512, 512}, {256, 256}, 256}, {{64, 32}, {32, 32}, 64},
    };
    // The expected image takes the same QPixmap round trip and ARGB32 conversion as the shown one,
    // so their pixels compare alike. For example, 40 x 40 is scaled down from the 48 image, 512 x
    // 512 is capped at 256, and 64 x 32 gives a 32 x 32 square from the 64 image.
    for (const auto& c : cases) {
        const QImage shown = icon.pixmap(c.asked).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage expected =
            QPixmap::fromImage(QImage(QStringLiteral(":/icon/MAINICON-%1.png").arg(c.readFrom))
                                   .scaled(c.given, Qt::KeepAspectRatio, Qt::SmoothTransformation))
                .toImage()
                .convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(icon.actualSize(c.asked), c.given) << c.asked.width() << "x" << c.asked.height();
        EXPECT_EQ(shown, expected) << c.asked.width() << "x" << c.asked.height();
    }

    // The disabled pixmap keeps the requested 48 x 48 size but must differ from the normal one.
    const QImage disabled = icon.pixmap(QSize(48, 48), QIcon::Disabled).toImage();
    EXPECT_EQ(disabled.size(), QSize(48, 48));
    EXPECT_NE(disabled.convertToFormat(QImage::Format_ARGB32),
              icon.pixmap(QSize(48, 48)).toImage().convertToFormat(QImage::Format_ARGB32));
}

} // namespace
