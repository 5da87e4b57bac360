/*
 * Drives the main window TForm1 with real clicks and key presses, in a temporary working directory
 * where fixture helpers write the Tavrinel.sqlite database. A QSignalSpy counts timeouts of the
 * form's timer: the tests show that the first tick after showing only opens the database, and that
 * each Generate click arms one tick whose pass writes lines into Output() and mResult.
 * ModalBoxWatcher collects the error boxes, so tests can check that a missing, damaged or
 * incomplete database is reported and recovered from. Other tests cover which controls enable each
 * other, the scroll bar threshold, and a link opened through a replaceable shell opener.
 */
#include "support/Fixtures.h"
#include "support/GuiHelpers.h"
#include "ui/BuildSettings.h"
#include "ui/Main.h"
#include "ui/Shell.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace tavrinel;
using namespace tavrinel::testing;

namespace {

// The UK address has NULL in its fourth column; the expected address lines further down are
// street, city and postcode only.
const std::string NamesAndAddresses = std::string(NamesSchema) + AddressSchema + R"(
    INSERT INTO RNames VALUES('Danish', 'male', 'Jens', 'P', 'Hansen');
    INSERT INTO RNames VALUES('Danish', 'female', 'Mette', 'K', 'Nielsen');
    INSERT INTO RNames VALUES('Welsh', 'female', 'Cerys', 'B', 'Evans');
    INSERT INTO RAddress VALUES('Denmark', 'Vestergade 4', 'Aarhus C', '', '8000', '86 12 34 56');
    INSERT INTO RAddress VALUES('United Kingdom', '5 High Street', 'London', NULL, 'SW1A 1AA', '020 7946 0001');
)";

class WindowBehaviourTest : public ::testing::Test {
protected:
    // Called after the test has prepared (or left out) the database, so the first tick meets that
    // state; the spy is attached before show so that tick is counted.
    void Start() {
        form = std::make_unique<TForm1>();
        ticks = std::make_unique<QSignalSpy>(&form->Timer, &QTimer::timeout);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    void Click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }
    // Clicks Generate Name and waits for the tick it arms.
    void Generate() {
        // Waits for a tick newer than the count before the click, then pumps events so the pass
        // started by that tick can finish.
        const auto before = ticks->count();
        Click(form->BGenerate);
        ASSERT_TRUE(WaitUntil([&] { return ticks->count() > before; }));
        Pump(5);
    }
    QStringList Shown() const {
        // Empty lines are dropped, so the blank separator that Lines() keeps between the name and
        // address blocks does not appear here.
        return form->mResult->toPlainText().split('\n', Qt::SkipEmptyParts);
    }
    QStringList Lines() const { return form->Output().Lines(); }

    // Members are destroyed in reverse order: the spy goes before the form whose timer it watches,
    // and the form goes before the working directory is removed.
    TemporaryWorkingDirectory workingDirectory;
    ModalBoxWatcher boxes;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<QSignalSpy> ticks;
};

TEST_F(WindowBehaviourTest, FirstTickOnlyOpensTheDatabaseAndTheOutputStaysEmpty) {
    CreateNamesDatabase(NamesAndAddresses);
    Start();
    EXPECT_EQ(form->windowTitle(), "Tavrinel");
    EXPECT_EQ(QApplication::applicationDisplayName(), "Tavrinel");

    ASSERT_TRUE(WaitUntil([&] { return form->SQLConnection.Connected(); }));
    // Extra pumping gives any unwanted second tick time to fire; the count must stay at one.
    Pump(30);
    EXPECT_EQ(ticks->count(), 1);
    EXPECT_FALSE(form->Timer.isActive());
    EXPECT_TRUE(form->mResult->toPlainText().isEmpty());
    EXPECT_TRUE(boxes.boxes().empty());

    Generate();
    // A pass writes the "Name:" header plus one name, and mResult shows exactly those lines.
    EXPECT_EQ(Lines().value(0), "Name:");
    EXPECT_EQ(Lines().size(), 2);
    EXPECT_EQ(form->mResult->toPlainText(), Lines().join('\n'));
}

TEST_F(WindowBehaviourTest, GeneratesFromTheChoicesMadeWithRealClicks) {
    CreateNamesDatabase(NamesAndAddresses);
    Start();
    ASSERT_TRUE(WaitUntil([&] { return form->SQLConnection.Connected(); }));

    // The second radio button enables the category grid so that the checkbox click below takes
    // effect.
    Click(form->RadioButton2);
    ASSERT_TRUE(form->Panel1->isEnabled());
    Click(form->CheckBox10); // Danish
    form->CGender->setCurrentIndex(1);
    form->CName->setCurrentIndex(3);
    Generate();
    EXPECT_EQ(Lines(), QStringList({"Name:", "Mette K Nielsen"}));

    Click(form->CInformations);
    form->Ccountry->setCurrentIndex(form->Ccountry->findText("United Kingdom"));
    form->Catype->setCurrentIndex(1);
    Generate();
    EXPECT_EQ(Lines(), QStringList({"Name:", "Mette K Nielsen", "", "Address:", "5 High Street",
                                    "London", "SW1A 1AA"}));
    EXPECT_EQ(Shown(), QStringList({"Name:", "Mette K Nielsen", "Address:", "5 High Street",
                                    "London", "SW1A 1AA"}));

    // With no category checked, a pass writes nothing at all, not even the header, and shows no
    // error.
    Click(form->CheckBox10); // nothing checked any more: nothing at all is written
    Generate();
    EXPECT_TRUE(Lines().isEmpty());
    EXPECT_TRUE(form->mResult->toPlainText().isEmpty());
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(WindowBehaviourTest, QuickClicksArmTheTimerOnceAndPassesNeverOverlap) {
    CreateNamesDatabase(NamesAndAddresses);
    Start();
    ASSERT_TRUE(WaitUntil([&] { return form->SQLConnection.Connected(); }));
    const auto before = ticks->count();

    Click(form->BGenerate);
    // The second click lands while the timer is still armed, so only one tick follows, 50 pumps
    // later.
    Click(form->BGenerate); // the timer is still armed: no second tick
    Pump(50);
    EXPECT_EQ(ticks->count(), before + 1);

    // Clicks spread over time give one pass each, one after the other.
    Generate();
    Generate();
    // One tick from the quick pair plus one from each Generate gives before + 3.
    EXPECT_EQ(ticks->count(), before + 3);
    EXPECT_FALSE(form->Output().Updating());
}

TEST_F(WindowBehaviourTest, MissingDatabaseIsReportedAtStartAndOnEachClickUntilItAppears) {
    Start();
    // With no database file, the opening tick shows the box and stops the timer.
    ASSERT_TRUE(WaitUntil([&] { return boxes.boxes().size() == 1; }));
    const auto& box = boxes.boxes().front();
    EXPECT_EQ(box.title, "Tavrinel");
    EXPECT_EQ(box.text, "unable to open database file.");
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_EQ(box.buttons, QStringList({"OK"}));
    EXPECT_FALSE(form->Timer.isActive());

    Click(form->BGenerate);
    ASSERT_TRUE(WaitUntil([&] { return boxes.boxes().size() == 2; }));
    EXPECT_EQ(boxes.boxes().back().text, "unable to open database file.");
    EXPECT_TRUE(form->mResult->toPlainText().isEmpty());
    EXPECT_FALSE(form->SQLConnection.Connected());
    // The failed open does not create the database file.
    EXPECT_FALSE(QFileInfo::exists(workingDirectory.filePath("Tavrinel.sqlite")));

    // Once the file is there, the next click opens it and the one after generates.
    CreateNamesDatabase(NamesAndAddresses);
    // The first pass after the file appears only opens it, leaving the output empty; the second
    // generates.
    Generate();
    EXPECT_TRUE(form->SQLConnection.Connected());
    EXPECT_TRUE(form->mResult->toPlainText().isEmpty());
    Generate();
    EXPECT_EQ(Lines().value(0), "Name:");
    // Only the two earlier boxes: recovery shows no new error.
    EXPECT_EQ(boxes.boxes().size(), 2u);
}

TEST_F(WindowBehaviourTest, DamagedDatabaseIsReportedAndReadAfreshOnceRestored) {
    CreateLargeNamesDatabase(20000);
    const QString path = workingDirectory.filePath("Tavrinel.sqlite");
    Start();
    ASSERT_TRUE(WaitUntil([&] { return form->SQLConnection.Connected(); }));
    Generate();
    ASSERT_EQ(Lines().value(0), "Name:");

    // DamageInPlace returns the bytes it overwrote, which RestoreInPlace puts back.
    const QByteArray original = DamageInPlace(path, 4096);
    Click(form->BGenerate);
    ASSERT_TRUE(WaitUntil([&] { return boxes.boxes().size() == 1; }));
    EXPECT_EQ(boxes.boxes().back().text, "database disk image is malformed.");

    // The click after the repair opens the file afresh, the next generates.
    RestoreInPlace(path, original);
    // As with a missing file, the first click after the repair reopens the database and the next
    // one generates.
    Generate();
    EXPECT_TRUE(form->SQLConnection.Connected());
    Generate();
    EXPECT_EQ(Lines().size(), 2);
    EXPECT_TRUE(Lines().value(1).startsWith("Jens")) << Lines().value(1).toStdString();
    EXPECT_EQ(boxes.boxes().size(), 1u);
}

TEST_F(WindowBehaviourTest, FailedPassShowsTheErrorAndLeavesTheNameLines) {
    CreateNamesDatabase(std::string(NamesSchema) +
                        "INSERT INTO RNames VALUES('Danish','male','Jens','P','Hansen');");
    Start();
    ASSERT_TRUE(WaitUntil([&] { return form->SQLConnection.Connected(); }));
    // With information included, the pass also reads RAddress, which this schema lacks.
    Click(form->CInformations);
    Click(form->BGenerate);
    ASSERT_TRUE(WaitUntil([&] { return boxes.boxes().size() == 1; }));
    EXPECT_EQ(boxes.boxes().front().text, "no such table: RAddress.");
    // The name block written before the failure stays on screen, and Updating() is false
    // afterwards.
    EXPECT_EQ(Shown(), QStringList({"Name:", "Jens Hansen"}));
    EXPECT_FALSE(form->Output().Updating());
}

TEST_F(WindowBehaviourTest, RadioButtonsEnableOnlyTheGridAndKeepItsChecks) {
    Start();
    Click(form->RadioButton2);
    EXPECT_TRUE(form->Panel1->isEnabled());
    Click(form->CheckBox23); // English
    Click(form->CheckBox31); // Arabic

    Click(form->RadioButton1);
    // Disabling the grid leaves each checkbox enabled in itself, keeps its check, and does not
    // grey its text.
    EXPECT_FALSE(form->Panel1->isEnabled());
    for (QCheckBox* box : form->CategoryBoxes()) {
        EXPECT_TRUE(box->isEnabledTo(form->Panel1)) << box->objectName().toStdString();
        // Not drawn greyed while the grid is disabled.
        EXPECT_EQ(box->palette().color(QPalette::Disabled, QPalette::WindowText),
                  box->palette().color(QPalette::Active, QPalette::WindowText));
    }
    // A click on a checkbox in the disabled grid changes nothing.
    Click(form->CheckBox10); // takes no input while disabled
    EXPECT_FALSE(form->CheckBox10->isChecked());
    // ReadSelection still returns the checked categories while the grid is disabled.
    EXPECT_EQ(form->ReadSelection().categories, QStringList({"English", "Arabic"}));

    Click(form->RadioButton2);
    EXPECT_TRUE(form->CheckBox23->isChecked());
    EXPECT_TRUE(form->CheckBox31->isChecked());
}

TEST_F(WindowBehaviourTest, InformationCheckBoxEnablesThePanelAndKeepsItsSelections) {
    Start();
    QWidget* const panelControls[] = {form->PInfo, form->Label4, form->Label5, form->Ccountry,
                                      form->Catype};
    Click(form->CInformations);
    for (QWidget* control : panelControls)
        EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
    form->Ccountry->setCurrentIndex(12);
    form->Catype->setCurrentIndex(2);

    Click(form->CInformations);
    for (QWidget* control : panelControls)
        EXPECT_FALSE(control->isEnabledTo(form.get())) << control->objectName().toStdString();
    // Index 12 is the entry "Germany"; both combo choices survive disabling, and ReadSelection
    // still returns them while includeInformation is false.
    EXPECT_EQ(form->Ccountry->currentText(), "Germany");
    EXPECT_EQ(form->Catype->currentIndex(), 2);
    const TSelection selection = form->ReadSelection();
    EXPECT_FALSE(selection.includeInformation);
    EXPECT_EQ(selection.countryIndex, 12);
    EXPECT_EQ(selection.country, "Germany");
}

TEST_F(WindowBehaviourTest, VerticalScrollBarBelowAnOuterHeightOf708) {
    Start();
    // The difference between frame and client size lets each case set the outer height exactly;
    // 708 hides the vertical bar and 707 shows it.
    const QSize frame = form->frameGeometry().size() - form->size();
    const struct {
        int outerHeight;
        Qt::ScrollBarPolicy policy;
    } cases[] = {{708, Qt::ScrollBarAlwaysOff},
                 {707, Qt::ScrollBarAlwaysOn},
                 {600, Qt::ScrollBarAlwaysOn},
                 {900, Qt::ScrollBarAlwaysOff}};
    for (const auto& c : cases) {
        form->resize(900 - frame.width(), c.outerHeight - frame.height());
        Pump(5);
        // Asserted so that each case really tests the height it names.
        ASSERT_EQ(form->OuterHeight(), c.outerHeight);
        EXPECT_EQ(form->mResult->verticalScrollBarPolicy(), c.policy) << c.outerHeight;
        EXPECT_EQ(form->mResult->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    }
}

TEST_F(WindowBehaviourTest, LinkOpensItsTargetThroughTheShellByMouseAndByEnter) {
    QStringList opened;
    // SetShellOpener returns the previous opener, which is restored at the end; the lambda records
    // each URL instead of opening it.
    const TShellOpener previous =
        SetShellOpener([&opened](const QUrl& url) { opened << url.toString(); });
    Start();
    // The label is an anchor whose href and text are the HTML-escaped LinkTarget and LinkText.
    EXPECT_EQ(form->LinkLabel->text(), QStringLiteral("<a href=\"%1\">%2</a>")
                                           .arg(QString::fromUtf8(LinkTarget).toHtmlEscaped(),
                                                QString::fromUtf8(LinkText).toHtmlEscaped()));

    Click(form->LinkLabel);
    EXPECT_EQ(opened, QStringList({QString::fromUtf8(LinkTarget)}));

    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->BGenerate->setFocus();
    // Tab from the Generate button must land on the link, showing that the link follows the button
    // in focus order.
    QTest::keyClick(form->BGenerate, Qt::Key_Tab); // the link follows the button
    ASSERT_EQ(QApplication::focusWidget(), form->LinkLabel);
    QTest::keyClick(form->LinkLabel, Qt::Key_Return);
    QTest::keyClick(form->LinkLabel, Qt::Key_Enter);
    // The mouse click, Return and Enter each open the target once, giving three entries.
    EXPECT_EQ(opened, QStringList(3, QString::fromUtf8(LinkTarget)));
    SetShellOpener(previous);
}

} // namespace
