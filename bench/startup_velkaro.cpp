// The program's own start-up, ended right after SELECTFILE is first shown:
// the same steps as the real main, with a quit posted behind them.

#include "programfolder.h"
#include "uicommon.h"
#include "windowmanager.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VELKARO!"));
    // Lets Wayland desktops match the windows to the installed velkaro.desktop.
    QGuiApplication::setDesktopFileName(QStringLiteral("velkaro"));
    QApplication::setWindowIcon(ui::programIcon());
    QApplication::setQuitOnLastWindowClosed(false);
    ui::installFontSubstitutions();
    DrillState state;
    ClockSeededRandom random;
    WindowManager windows(state, random, executableFolder());
    windows.start();
    QTimer::singleShot(0, &app, &QApplication::quit);
    return app.exec();
}
