#include "ui/Main.h"

#include "app/Application.h"
#include "ui/BuildSettings.h"
#include "ui/Theme.h"

int main(int argc, char* argv[]) {
    tavrinel::TApplication application(argc, argv);
    QGuiApplication::setDesktopFileName(QString::fromLatin1(tavrinel::DesktopFileName));
    tavrinel::RegisterFallbackFonts();
    // Before any window exists, so that the main window is drawn in the style
    // from the start.
    tavrinel::ApplyStyle(tavrinel::ApplicationStyleName);

    tavrinel::TForm1 form;
    // An icon known when the native window is made reaches the window system
    // twice, every image decoded and sent each time: once as the window is
    // made and once more as Qt hands it the icon. Given to the window once it
    // exists, still before it is shown, the icon goes across once.
    form.winId();
    QApplication::setWindowIcon(tavrinel::MainIcon());
    form.show();
    return QApplication::exec();
}
