#include "app/applicationsetup.h"

#include "ui/common/fonts.h"
#include "ui/common/programicon.h"
#include "ui/common/uicommontexts.h"

#include <QApplication>

void setUpApplication()
{
    QApplication::setApplicationName(uitext::ProgramName);
    // Lets Wayland desktops match the windows to the installed velkaro.desktop.
    QGuiApplication::setDesktopFileName(QStringLiteral("velkaro"));
    QApplication::setWindowIcon(ui::programIcon());
    // A message box closing last must not end the program.
    QApplication::setQuitOnLastWindowClosed(false);
    ui::installFontSubstitutions();
}
