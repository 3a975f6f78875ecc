// Renders MAINFORM, driven by real key events and its own timers, into PNG
// files: a question being asked, a right answer with its extra points, and
// the summary at the end of a pass.
//
//   velkaro_screenshots OUTPUT_FOLDER

#include "drillstate.h"
#include "mainform.h"
#include "randomsource.h"
#include "uicommon.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <functional>

namespace {

// The same pictures on every run.
class FixedRandom final : public RandomSource {
public:
    QList<double> values;
    double draw() override { return values.isEmpty() ? 0.0 : values.takeFirst(); }
};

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

void type(QWidget *widget, const QString &text)
{
    for (QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &release);
    }
}

void pressReturn(QWidget *widget)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(widget, &release);
}

bool save(QWidget *window, const QDir &out, const QString &name)
{
    const QString path = out.filePath(name);
    if (!window->grab().save(path)) {
        QTextStream(stderr) << "cannot write " << path << '\n';
        return false;
    }
    QTextStream(stdout) << path << '\n';
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VELKARO!"));
    ui::installFontSubstitutions();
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
    const QList<std::pair<QString, QString>> records = {
        {QStringLiteral("apple"), QStringLiteral("りんご")},
        {QStringLiteral("mountain"), QStringLiteral("山")},
        {QStringLiteral("to read a book"), QStringLiteral("本を読む")},
    };
    QFile file(folder.filePath(QStringLiteral("english-japanese.txt")));
    if (!folder.isValid() || !file.open(QIODevice::WriteOnly))
        return 1;
    for (const auto &[question, answer] : records)
        file.write((question + QLatin1Char('\t') + answer + QStringLiteral("\r\n")).toUtf8());
    file.close();

    DrillState state;
    state.DrillFileName = QStringLiteral("english-japanese.txt");
    state.FileChosen = Token::Yes;
    FixedRandom random;
    // Question 3 first; then 6 extra points and question 1; then the rest.
    random.values = {0.9, 0.8, 0.0, 0.0, 0.0, 0.0};

    MainForm form(state, random, folder.path());
    if (form.load() != LoadOutcome::DrillStarted) {
        QTextStream(stderr) << form.refusalMessage() << '\n';
        return 1;
    }
    form.show();
    auto *text1 = form.findChild<QPlainTextEdit *>(QStringLiteral("Text1"));
    auto *text2 = form.findChild<QLineEdit *>(QStringLiteral("Text2"));
    auto *timer1 = form.findChild<QTimer *>(QStringLiteral("Timer1"));
    if (!text1 || !text2 || !timer1)
        return 1;

    type(text2, QStringLiteral("本を"));
    if (!save(&form, out, QStringLiteral("mainform-question.png")))
        return 1;

    type(text2, QStringLiteral("読む"));
    pressReturn(text2);
    if (!save(&form, out, QStringLiteral("mainform-right.png")))
        return 1;

    // Answer the rest of the pass, letting the pause timer move on each time.
    auto nextQuestion = [&] { return !timer1->isActive(); };
    if (!waitUntil(nextQuestion))
        return 1;
    for (int left = int(records.size()) - 1; left > 0; --left) {
        const QString shown = text1->toPlainText();
        for (const auto &[question, answer] : records) {
            if (shown.startsWith(question + QStringLiteral("  (")))
                type(text2, answer);
        }
        pressReturn(text2);
        if (!waitUntil(nextQuestion))
            return 1;
    }
    if (!text1->toPlainText().startsWith(QStringLiteral("YOU ALREADY TRYED ALL QUESTION."))) {
        QTextStream(stderr) << "no pass summary: " << text1->toPlainText() << '\n';
        return 1;
    }
    return save(&form, out, QStringLiteral("mainform-summary.png")) ? 0 : 1;
}
