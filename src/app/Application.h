#pragma once

#include <QApplication>
#include <QString>

namespace tavrinel {

// The text the error box shows for `message`: a full stop is appended when the
// message is not empty and its last character's code is above the full stop's.
QString ErrorBoxText(const QString& message);

// The application object. An exception that leaves any event handler ends up
// here and is shown in a modal error box; the program then carries on.
class TApplication : public QApplication {
    Q_OBJECT

public:
    TApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Shows `message` in the application's error box.
    static void ShowException(const QString& message);
};

} // namespace tavrinel
