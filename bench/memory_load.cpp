// Peak resident size of a bare Qt Widgets program that shows one window
// ("bare"), and of the same program after loading a question file and
// starting a drill on it ("load FILE"). Prints the peak resident size and the peak
// address space in KiB.

#include "bench/benchsupport.h"
#include "engine/drill.h"
#include "testkit/scriptedrandom.h"

#include <cstdio>
#include <cstring>
#include <QApplication>
#include <QFileInfo>
#include <QTimer>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    NullView view;
    ScriptedRandom random;
    random.Fallback = 0.5;
    Drill drill(random);
    drill.attach(view);
    if (argc == 3 && std::strcmp(argv[1], "load") == 0) {
        const QFileInfo file(QFile::decodeName(argv[2]));
        drill.chooseFile(QFile::encodeName(file.fileName()));
        drillfile::Loaded loaded =
            drillfile::loadQuestionFile(QFile::encodeName(file.absolutePath()), drill.state().DrillFileName);
        if (loaded.problem != drillfile::Problem::None)
            return 1;
        drill.load(DrillMode::Normal, std::move(loaded.records));
    }
    QWidget window;
    window.show();
    QTimer::singleShot(0, &app, &QApplication::quit);
    const int status = app.exec();
    const Memory memory = processMemory();
    std::printf("%ld %ld\n", memory.peakKiB, memory.peakAddressKiB);
    return status;
}
