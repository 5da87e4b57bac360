#pragma once

#include <QApplication>
#include <QString>
#include <exception>

namespace tavrinel {

// The text the error box shows for `message`: a full stop is appended when the
// message is not empty and its last character's code is above the full stop's.
QString ErrorBoxText(const QString& message);

// The application object. An exception that leaves any event handler ends up
// in its error box; the program then carries on.
class TApplication : public QApplication {
    Q_OBJECT

public:
    TApplication(int& argc, char** argv);

    // The last resort, for exceptions that reach the event loop.
    bool notify(QObject* receiver, QEvent* event) override;

    // Shows `message` in the application's error box.
    static void ShowException(const QString& message);
};

// Runs one of the program's event handlers. Qt's own code is built without
// exception support, so an exception must not unwind through it: one that
// leaves the handler is shown in the application's error box right here.
template <typename Handler> void RunEventHandler(Handler&& handler) noexcept {
    try {
        handler();
    } catch (const std::exception& error) {
        TApplication::ShowException(QString::fromUtf8(error.what()));
    }
}

} // namespace tavrinel
