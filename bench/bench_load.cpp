// Loading a 32767-record question file as the drill window does (the file
// read and checked, then the drill's load step on its records), against the
// floor of reading the same bytes and decoding them with the same decoder.

#include "bench/benchsupport.h"
#include "drillfile/questionfile.h"
#include "engine/drill.h"
#include "testkit/scriptedrandom.h"

#include <cstdio>
#include <QFile>
#include <QTemporaryDir>

int main()
{
    QTemporaryDir folder;
    const QString name = QStringLiteral("bench.txt");
    const QByteArray bytes = generatedQuestionFile(drillfile::MaxRecords);
    {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return 1;
    }
    const QByteArray path =
        drillfile::questionFilePath(QFile::encodeName(folder.path()), QFile::encodeName(name));

    qsizetype sink = 0;
    const double floor = medianSeconds(31, [&] {
        const drillfile::ReadResult read = drillfile::readQuestionFile(path);
        sink += drillfile::decodeQuestionBytes(read.bytes).text.size();
    });

    NullView view;
    ScriptedRandom random;
    random.Fallback = 0.5;
    Drill drill(random);
    drill.attach(view);
    drill.chooseFile(QFile::encodeName(name));
    const DrillState &state = drill.state();
    // As the drill window loads it: the file read and checked, then the load step.
    const double load = medianSeconds(31, [&] {
        drillfile::Loaded file =
            drillfile::loadQuestionFile(QFile::encodeName(folder.path()), state.DrillFileName);
        if (file.problem != drillfile::Problem::None)
            std::abort();
        drill.load(DrillMode::Normal, std::move(file.records));
        sink += state.TotalQ;
    });

    std::printf("load: %d records, %.2f MB: the load step with the file %.2f ms, read+decode %.2f ms, ratio "
                "%.2f (target "
                "<= 1.5)%s\n",
                state.TotalQ, static_cast<double>(bytes.size()) / 1e6, load * 1e3, floor * 1e3, load / floor,
                sink ? "" : " ");
    return 0;
}
