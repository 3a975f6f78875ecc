#include "app/applicationsetup.h"
#include "app/desktopsession.h"
#include "app/programfolder.h"
#include "app/windowmanager.h"
#include "engine/drillstate.h"
#include "engine/randomsource.h"

#include <QApplication>
#include <QFile>

int main(int argc, char *argv[])
{
    QByteArray folder = executableFolder(argc > 0 ? argv[0] : nullptr);
    keepOutOfPluginPaths(folder);
    avoidSessionSideEffects();
    QApplication app(argc, argv);
    if (folder.isEmpty())
        folder = QFile::encodeName(QCoreApplication::applicationDirPath());
    setUpApplication();

    DrillState state;
    ClockSeededRandom random;
    WindowManager windows(state, random, folder);
    QObject::connect(&windows, &WindowManager::noWindowLeft, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    windows.start();
    return app.exec();
}
