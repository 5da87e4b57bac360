/*
 * Event-loop helpers for widget tests: a polling wait, and a watcher that records and dismisses
 * modal message boxes.
 */
#include "GuiHelpers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

namespace tavrinel::testing {

// The condition is checked before any waiting, so one that already holds returns at once;
// otherwise it is polled every 5 ms.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QTest::qWait(5);
    }
    return true;
}

void Pump(int ms) {
    QTest::qWait(ms);
}

ModalBoxWatcher::ModalBoxWatcher() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start();
}

// Called every 5 ms while events are processed; the box is closed with the first button that
// buttons() lists.
void ModalBoxWatcher::Poll() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible())
        return;
    Box seen{box->windowTitle(), box->text(), box->icon(), {}};
    for (QAbstractButton* button : box->buttons())
        seen.buttons.append(button->text());
    boxes_.push_back(seen);
    box->buttons().constFirst()->click();
}

} // namespace tavrinel::testing
