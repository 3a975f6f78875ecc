#include "app/applicationsetup.h"
#include "app/fileloader.h"
#include "app/programfolder.h"
#include "app/windowmanager.h"
#include "engine/drillstate.h"
#include "engine/randomsource.h"

#include <QApplication>
#include <QFile>

#include <cstdlib>

int main(int argc, char *argv[])
{
    QByteArray folder = executableFolder();
    keepOutOfPluginPaths(folder);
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
    const int code = app.exec();
    // A file still loading when the last window closed is of no use: the
    // program keeps and writes nothing, so it ends at once rather than wait
    // for the worker or take Qt down under its feet.
    if (FileLoader::workersRunning() > 0)
        std::_Exit(code);
    return code;
}
