// Writes the generated 32767-record benchmark file to the path given.

#include "benchsupport.h"
#include "questionfile.h"

#include <QFile>

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    QFile file(QString::fromLocal8Bit(argv[1]));
    const QByteArray bytes = generatedQuestionFile(drillfile::MaxRecords);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() ? 0 : 1;
}
