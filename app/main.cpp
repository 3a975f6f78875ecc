#include "drillstate.h"
#include "programfolder.h"
#include "randomsource.h"
#include "uicommon.h"
#include "uicommontexts.h"
#include "windowmanager.h"

#include <QApplication>
#include <QFile>

int main(int argc, char *argv[])
{
    QByteArray folder = executableFolder();
    keepOutOfPluginPaths(folder);
    QApplication app(argc, argv);
    if (folder.isEmpty())
        folder = QFile::encodeName(QCoreApplication::applicationDirPath());
    QApplication::setApplicationName(uitext::ProgramName);
    // Lets Wayland desktops match the windows to the installed velkaro.desktop.
    QGuiApplication::setDesktopFileName(QStringLiteral("velkaro"));
    QApplication::setWindowIcon(ui::programIcon());
    // The program ends when neither of its two windows is loaded, which the
    // window manager tells; a message box closing last must not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    ui::installFontSubstitutions();

    DrillState state;
    ClockSeededRandom random;
    WindowManager windows(state, random, folder);
    QObject::connect(&windows, &WindowManager::noWindowLeft, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    windows.start();
    return app.exec();
}
