#include "app/applicationsetup.h"
#include "app/commandline.h"
#include "app/desktopsession.h"
#include "app/displayfailure.h"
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
    // Before anything needs a display: --help, --version and a bad argument open no window.
    QList<QByteArray> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QByteArray(argv[i]));
    const CommandLine command = readCommandLine(arguments);
    if (command.action == CommandLine::Action::Exit)
        return writeCommandLineResult(command);

    QByteArray folder = executableFolder(argc > 0 ? argv[0] : nullptr);
    keepOutOfPluginPaths(folder);
    avoidSessionSideEffects();
    DisplayFailureReport noDisplay;
    QApplication app(argc, argv);
    noDisplay.end();
    if (folder.isEmpty())
        folder = QFile::encodeName(QCoreApplication::applicationDirPath());
    setUpApplication();

    DrillState state;
    ClockSeededRandom random;
    WindowManager windows(state, random, command.folder.isEmpty() ? folder : command.folder);
    QObject::connect(&windows, &WindowManager::noWindowLeft, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    if (command.action == CommandLine::Action::DrillFile)
        windows.startDrilling(command.fileName);
    else
        windows.start();
    const int code = app.exec();
    // A file still loading when the last window closed is of no use: the
    // program keeps and writes nothing, so it ends at once rather than wait
    // for the worker or take Qt down under its feet.
    if (FileLoader::workersRunning() > 0)
        std::_Exit(code);
    return code;
}
