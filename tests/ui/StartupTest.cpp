/*
 * Tests how failures reach the user: where ErrorBoxText adds a full stop, how exceptions thrown
 * from handlers run through RunEventHandler or escaping to the event loop become critical message
 * boxes, how a reporter installed with SetErrorReporter takes their place, and how ApplyStyle
 * reports an unknown style. Each test creates a ModalBoxWatcher before the failure so that every
 * box shown afterwards is recorded for checking.
 */
#include "app/Application.h"
#include "support/GuiHelpers.h"
#include "ui/ErrorReporting.h"
#include "ui/Theme.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace tavrinel;
using namespace tavrinel::testing;

namespace {

TEST(ErrorBoxTextTest, FullStopIsAppendedAfterCharactersAboveIt) {
    // The cases show the rule: a full stop follows a last character whose code is above '.', so
    // '/' and 'ü' get one, while '!', '-', a space, an existing '.' and the empty string are left
    // alone.
    const struct {
        const char* message;
        const char* shown;
    } cases[] = {
        {"unable to open database file", "unable to open database file."},
        {"Field 'Surname' not found", "Field 'Surname' not found."},
        {"already ends.", "already ends."},
        {"", ""},
        {"ends with a bang!", "ends with a bang!"}, // '!' is below '.'
        {"ends with a dash-", "ends with a dash-"},
        {"ends with a slash/", "ends with a slash/."},
        {"ends in Zürich", "ends in Zürich."},
        {"ends with a space ", "ends with a space "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorBoxText(QString::fromUtf8(c.message)), QString::fromUtf8(c.shown))
            << c.message;
}

TEST(ApplicationTest, ExceptionLeavingAHandlerIsShownAndTheProgramCarriesOn) {
    // The display name set here is what appears as the box title checked below.
    QApplication::setApplicationDisplayName("Tavrinel");
    ModalBoxWatcher boxes;
    QPushButton button;
    QObject::connect(&button, &QPushButton::clicked, [] {
        RunEventHandler([] { throw std::runtime_error("no such table: RNames"); });
    });
    button.show();
    // Two clicks must give two boxes, which shows that the first exception did not stop the second
    // click from being handled.
    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::mouseClick(&button, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return boxes.boxes().size() == 2; }));

    EXPECT_EQ(boxes.boxes()[0].title, "Tavrinel");
    EXPECT_EQ(boxes.boxes()[0].text, "no such table: RNames.");
    EXPECT_EQ(boxes.boxes()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(boxes.boxes()[0].buttons, QStringList({"OK"}));
}

TEST(ErrorReportingTest, HandlerErrorsGoToTheInstalledReporterUntilTheBoxIsBack) {
    QStringList reported;
    // SetErrorReporter returns the reporter it replaces, which is kept here so it can be put back
    // later.
    const TErrorReporter box =
        SetErrorReporter([&reported](const QString& message) { reported << message; });
    RunEventHandler([] { throw std::runtime_error("database disk image is malformed"); });
    // A handler that returns normally reports nothing, so the list holds one message.
    RunEventHandler([] {});
    // The installed reporter gets the bare message: the full stop is added only on the box path
    // (compare the next box's text).
    EXPECT_EQ(reported, QStringList({"database disk image is malformed"}));

    SetErrorReporter(box); // the application object's, installed when it was made
    ModalBoxWatcher boxes;
    RunEventHandler([] { throw std::runtime_error("file is not a database"); });
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "file is not a database.");
    // Once the box reporter is back, the replaced lambda receives nothing more.
    EXPECT_EQ(reported.size(), 1);
}

// An object whose event handler fails without going through the program's
// own handlers: the application object still reports it.
class FailingObject : public QObject {
public:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::User)
            throw std::runtime_error("");
        return QObject::event(event);
    }
};

TEST(ApplicationTest, ExceptionsReachingTheEventLoopAreShownToo) {
    ModalBoxWatcher boxes;
    FailingObject object;
    QEvent event(QEvent::User);
    // The exception is caught and reported instead of reaching the caller, and sendEvent returns
    // false; the empty message stays empty in the box.
    EXPECT_FALSE(QApplication::sendEvent(&object, &event));
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "");
}

TEST(StyleTest, MissingStyleIsReportedInAnErrorDialogAndTheDefaultLookStays) {
    ModalBoxWatcher boxes;
    // The style sheet is cleared first so the check below can prove the failed call left it
    // untouched.
    qApp->setStyleSheet(QString());
    // Unlike handler errors, this box has the title "Error", a "&Close" button and no added full
    // stop.
    EXPECT_FALSE(ApplyStyle("Carbon Night"));
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].title, "Error");
    EXPECT_EQ(boxes.boxes()[0].text, "Style 'Carbon Night' not found");
    EXPECT_EQ(boxes.boxes()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(boxes.boxes()[0].buttons, QStringList({"&Close"}));
    EXPECT_TRUE(qApp->styleSheet().isEmpty());

    // The known name applies FindStyle's text as the application style sheet without showing
    // another box.
    EXPECT_TRUE(ApplyStyle(ApplicationStyleName));
    EXPECT_EQ(qApp->styleSheet(), FindStyle(ApplicationStyleName).value());
    EXPECT_EQ(boxes.boxes().size(), 1u);
    // Cleared again so later tests start with the default look.
    qApp->setStyleSheet(QString());
}

} // namespace
