#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <vector>

namespace tavrinel::testing {

// Runs the event loop (real timers included) until `condition` holds or
// `timeoutMs` passes; returns whether it held.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 5000);

// Lets the event loop run for `ms` milliseconds.
void Pump(int ms);

// Watches for modal message boxes while it lives, records what each showed
// and closes it with its first button.
class ModalBoxWatcher {
public:
    struct Box {
        QString title;
        QString text;
        QMessageBox::Icon icon;
        QStringList buttons;
    };

    ModalBoxWatcher();
    const std::vector<Box>& boxes() const { return boxes_; }

private:
    void Poll();

    QTimer timer_;
    std::vector<Box> boxes_;
};

} // namespace tavrinel::testing
