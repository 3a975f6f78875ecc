// Writes velkaro-16.png ... velkaro-256.png into the folder given.

#include "ui/common/programicon.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>

int main(int argc, char **argv)
{
    // QPixmap needs a live QGuiApplication.
    QGuiApplication app(argc, argv);
    // Qt has already removed its own options, such as -platform, from argc.
    if (argc != 2)
        return 2;
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // A failed save returns 1 at once, leaving earlier sizes written.
    for (int size : {16, 32, 48, 256}) {
        if (!ui::programIconPixmap(size).save(out.filePath(QStringLiteral("velkaro-%1.png").arg(size))))
            return 1;
    }
    return 0;
}
