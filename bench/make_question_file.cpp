// Writes the generated 32767-record benchmark file to the path given, or with
// "large" before the path the file of nearly 64 MiB in ASCII, or with
// "large shift-jis", "large utf-8" or "large utf-16" the same in that encoding.

#include "bench/benchsupport.h"
#include "drillfile/questionfile.h"

#include <QFile>

int main(int argc, char **argv)
{
    const bool large = (argc == 3 || argc == 4) && QByteArrayView(argv[1]) == "large";
    if (argc != 2 && !large)
        return 2;
    QFile file(QString::fromLocal8Bit(argv[argc - 1]));
    const QByteArray bytes = !large      ? generatedQuestionFile(drillfile::MaxRecords)
                             : argc == 4 ? largeQuestionFile(argv[2])
                                         : largeQuestionFile();
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() ? 0 : 1;
}
