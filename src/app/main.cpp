#include "ui/Main.h"

#include "app/Application.h"
#include "ui/BuildSettings.h"
#include "ui/Theme.h"

int main(int argc, char* argv[]) {
    tavrinel::TApplication application(argc, argv);
    QGuiApplication::setDesktopFileName(QString::fromLatin1(tavrinel::DesktopFileName));
    tavrinel::RegisterFallbackFonts();
    QApplication::setWindowIcon(tavrinel::MainIcon());
    // Before any window exists, so that the main window is drawn in the style
    // from the start.
    tavrinel::ApplyStyle(tavrinel::ApplicationStyleName);

    tavrinel::TForm1 form;
    form.show();
    return QApplication::exec();
}
