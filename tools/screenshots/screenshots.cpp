// Renders both windows from the real widgets, driven by real key events, into
// the README pictures:
//   selectfile.png         the file list, the way the program starts
//   mainform-question.png  a question being asked, the answer half typed
//   mainform-right.png     that answer judged right, with its extra points
//   mainform-summary.png   the summary at the end of the pass
//
//   velkaro_screenshots OUTPUT_FOLDER      (on the offscreen platform)
//
// The sample question files beside this tool are copied into a temporary
// program folder. The draws are scripted and the timers' ticks are sent by
// hand, never left to the clock, so every run writes the same pictures.

#include "app/applicationsetup.h"
#include "drillfile/folderlisting.h"
#include "engine/drill.h"
#include "testkit/scriptedrandom.h"
#include "ui/common/refusalmessage.h"
#include "ui/main/mainform.h"
#include "ui/select/selectfile.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QTimerEvent>

#include <functional>

namespace {

// The drill this tool plays: kanji-reading.txt has Japanese on both sides.
const QString DrillFile = QStringLiteral("kanji-reading.txt");

// Draws in the order the drill asks for them: one for each question drawn,
// one for the extra points of each answer right at the first try. With eight
// questions the pass goes 3, 4 (missed), 7 (6 extra points, the pictures),
// 1, 8, 4, 5, 6, 2.
const QList<double> ScriptedDraws = {
    0.30, 0.60, // question 3; 5 extra points
    0.35,       // question 4, answered wrong, then right without points
    0.80, 0.75, // question 7; 6 extra points
    0.10, 0.20, // question 1; no extra points
    0.90, 0.45, // question 8; 4
    0.40, 0.95, // question 4 again; 7
    0.60, 0.35, // question 5; 3
    0.70, 0.55, // question 6; 4
    0.00, 0.65, // question 2; 5
};

// Runs the event loop until done() holds; only while no drill timer runs, as a
// tick the clock delivered would make the pictures differ from run to run.
bool waitUntil(const std::function<bool()> &done, int milliseconds = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > milliseconds)
            return false;
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

void sendKey(QWidget *widget, int key, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &release);
}

// One key event per character, as an input method commits Japanese.
void type(QWidget *widget, const QString &text)
{
    for (QChar ch : text)
        sendKey(widget, Qt::Key_unknown, QString(ch));
}

void pressReturn(QWidget *widget)
{
    sendKey(widget, Qt::Key_Return, QStringLiteral("\r"));
}

// One tick of a running timer, delivered the way the event loop would.
void tick(QTimer *timer, int count = 1)
{
    for (int i = 0; i < count && timer->isActive(); ++i) {
        QTimerEvent event(timer->timerId());
        QCoreApplication::sendEvent(timer, &event);
    }
}

bool save(QWidget *window, const QDir &out, const QString &name)
{
    QCoreApplication::sendPostedEvents();
    const QString path = out.filePath(name);
    if (!window->grab().save(path)) {
        QTextStream(stderr) << "cannot write " << path << '\n';
        return false;
    }
    QTextStream(stdout) << path << '\n';
    return true;
}

bool fail(const QString &message)
{
    QTextStream(stderr) << message << '\n';
    return false;
}

// The sample files are what a user finds beside the program.
bool copySamples(const QDir &from, const QDir &to)
{
    // Listed as SELECTFILE lists them.
    const drillfile::FolderListing listing = drillfile::listQuestionFiles(QFile::encodeName(from.path()));
    bool drillFileFound = false;
    for (const drillfile::ListedFile &file : listing.files) {
        const QString name = QFile::decodeName(file.name);
        drillFileFound = drillFileFound || name == DrillFile;
        if (!QFile::copy(from.filePath(name), to.filePath(name)))
            return fail(QStringLiteral("cannot copy %1").arg(name));
    }
    if (!drillFileFound)
        return fail(QStringLiteral("no %1 beside the tool in %2").arg(DrillFile, from.path()));
    return true;
}

bool renderSelectFile(const QString &folder, const QDir &out)
{
    SelectFile window(QFile::encodeName(folder));
    window.show();
    if (!waitUntil([&] { return window.isActiveWindow(); }))
        return fail(QStringLiteral("SELECTFILE never became active"));
    auto *list = window.findChild<QListView *>(QStringLiteral("File1"));
    if (!list || list->model()->rowCount() == 0)
        return fail(QStringLiteral("SELECTFILE lists no files"));
    // The highlight on the drill's file, moved there by arrow keys.
    while (list->currentIndex().data().toString() != DrillFile) {
        const int row = list->currentIndex().row();
        sendKey(list, Qt::Key_Down, QString());
        if (list->currentIndex().row() == row)
            return fail(QStringLiteral("the arrow keys do not reach %1").arg(DrillFile));
    }
    return save(&window, out, QStringLiteral("selectfile.png"));
}

bool renderMainForm(const QString &folder, const QDir &out)
{
    ScriptedRandom random;
    random.Values = ScriptedDraws;
    Drill drill(random);
    drill.chooseFile(QFile::encodeName(DrillFile));
    drillfile::Loaded loaded =
        drillfile::loadQuestionFile(QFile::encodeName(folder), QFile::encodeName(DrillFile));
    if (loaded.problem != drillfile::Problem::None)
        return fail(ui::refusalMessage(QFile::encodeName(DrillFile), loaded));
    MainForm form(drill, std::move(loaded.records));
    form.show();
    // Activated while no drill timer runs yet, so Text2 shows its cursor.
    if (!waitUntil([&] { return form.isActiveWindow(); }))
        return fail(QStringLiteral("MAINFORM never became active"));

    auto *text1 = form.findChild<QPlainTextEdit *>(QStringLiteral("Text1"));
    auto *text2 = form.findChild<QLineEdit *>(QStringLiteral("Text2"));
    auto *timer1 = form.findChild<QTimer *>(QStringLiteral("Timer1"));
    auto *timer2 = form.findChild<QTimer *>(QStringLiteral("Timer2"));
    if (!text1 || !text2 || !timer1 || !timer2)
        return fail(QStringLiteral("MAINFORM lacks a control"));

    // The seconds the learner takes over an answer, then the pause of one tick.
    auto think = [&](int seconds) { tick(timer2, seconds); };
    auto pause = [&] {
        tick(timer2);
        tick(timer1);
        return !timer1->isActive();
    };
    auto answer = [&] { return drill.state().Answers.at(drill.state().CurQ); };
    auto judge = [&](const QString &typed) {
        type(text2, typed);
        pressReturn(text2);
        return pause();
    };

    // Question 1, right; question 2, a slip first (the answer one character
    // short), then, with the answer shown and the slip selected, the answer
    // typed over it.
    if (!judge(answer()))
        return fail(QStringLiteral("the first answer was not judged"));
    think(5);
    const QString slip = answer().chopped(1);
    if (!judge(slip))
        return fail(QStringLiteral("the slip was not judged"));
    think(3);
    if (!judge(answer()))
        return fail(QStringLiteral("the answer typed over the slip was not judged"));

    // Question 3: the pictures.
    think(4);
    const QString third = answer();
    const int half = int(third.size() + 1) / 2;
    type(text2, third.left(half));
    if (!save(&form, out, QStringLiteral("mainform-question.png")))
        return false;
    type(text2, third.mid(half));
    pressReturn(text2);
    if (!text1->toPlainText().startsWith(QStringLiteral("YOUR ANSWER IS RIGHT")))
        return fail(QStringLiteral("not judged right: ") + text1->toPlainText());
    if (!save(&form, out, QStringLiteral("mainform-right.png")))
        return false;
    if (!pause())
        return fail(QStringLiteral("the pause did not end"));

    // The rest of the pass, each answer right at the first try.
    const int thinking[] = {6, 4, 3, 7, 5, 4};
    for (int seconds : thinking) {
        think(seconds);
        if (!judge(answer()))
            return fail(QStringLiteral("an answer was not judged"));
    }
    if (!text1->toPlainText().startsWith(QStringLiteral("YOU ALREADY TRYED ALL QUESTION.")))
        return fail(QStringLiteral("no pass summary: ") + text1->toPlainText());
    if (random.Draws > ScriptedDraws.size())
        return fail(QStringLiteral("the drill drew more often than scripted"));
    return save(&form, out, QStringLiteral("mainform-summary.png"));
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    setUpApplication();
    if (argc != 2) {
        QTextStream(stderr) << "usage: velkaro_screenshots OUTPUT_FOLDER\n";
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.exists() && !QDir().mkpath(out.path())) {
        QTextStream(stderr) << "cannot create " << out.path() << '\n';
        return 1;
    }

    QTemporaryDir folder;
    if (!folder.isValid() || !copySamples(QDir(QCoreApplication::applicationDirPath()), QDir(folder.path())))
        return 1;
    if (!renderSelectFile(folder.path(), out))
        return 1;
    return renderMainForm(folder.path(), out) ? 0 : 1;
}
