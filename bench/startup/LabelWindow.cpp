// The yardstick for start-up: the smallest Qt Widgets program that shows a
// window of the main window's size, one QLabel filling it.

#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QLabel label(QStringLiteral("Tavrinel"));
    label.resize(773, 702);
    label.show();
    return QApplication::exec();
}
