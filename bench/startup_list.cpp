// The second floor for start-up: what any program pays to show a window like
// SELECT VL FILE, a black window with a serif label and a list of three
// entries, and nothing else.

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("SELECT VL FILE"));
    QPalette black = window.palette();
    black.setColor(QPalette::Window, Qt::black);
    black.setColor(QPalette::WindowText, Qt::white);
    window.setPalette(black);
    window.setAutoFillBackground(true);
    window.setGeometry(270, 182, 253, 136);

    QLabel label(QStringLiteral("PLEASE SELECT VL FILE."), &window);
    label.setFont(QFont(QStringLiteral("serif"), 13));
    label.setAlignment(Qt::AlignCenter);
    label.setGeometry(8, 8, 233, 25);

    QListWidget list(&window);
    list.addItems({QStringLiteral("capitals.txt"), QStringLiteral("english-japanese.txt"),
                   QStringLiteral("kanji-reading.txt")});
    list.setGeometry(8, 48, 233, 74);

    window.show();
    return app.exec();
}
