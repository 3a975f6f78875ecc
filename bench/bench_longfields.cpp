// The drill window showing the longest question a file may hold and revealing
// the longest answer, in NORMAL (into Text1) and SPEEDY (into Text2), each
// timed from the event that causes it until the window has been painted,
// next to the same for a one-word field in the same run.

#include "app/applicationsetup.h"
#include "drillfile/questionfile.h"
#include "engine/drill.h"
#include "testkit/scriptedrandom.h"
#include "ui/main/mainform.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

enum class Step { ShowQuestion, RevealNormal, RevealSpeedy };

QString repeatedTo(const QString &unit, int length)
{
    QString text;
    while (text.size() < length)
        text += unit;
    text.truncate(length);
    return text;
}

// Milliseconds of one step on a freshly loaded window. The field is the
// second record's question (shown after the first is answered right) or the
// only record's answer (revealed after a wrong answer).
double timeStep(Step step, const QString &field)
{
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("f.txt")));
    const QString text = step == Step::ShowQuestion
                             ? QStringLiteral("one\t1\r\n") + field + QStringLiteral("\tx\r\n")
                             : QStringLiteral("q\t") + field + QStringLiteral("\r\n");
    if (!file.open(QIODevice::WriteOnly) || file.write("\xEF\xBB\xBF" + text.toUtf8()) < 0)
        std::abort();
    file.close();

    ScriptedRandom random; // the lowest open question every time
    Drill drill(random);
    drill.chooseFile("f.txt");
    drillfile::Loaded loaded = drillfile::loadQuestionFile(QFile::encodeName(folder.path()), "f.txt");
    if (loaded.problem != drillfile::Problem::None)
        std::abort();
    MainForm form(drill, std::move(loaded.records));
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        std::abort();
    auto *text2 = form.findChild<QLineEdit *>(QStringLiteral("Text2"));
    auto *timer1 = form.findChild<QTimer *>(QStringLiteral("Timer1"));
    if (step == Step::RevealSpeedy)
        QTest::mouseClick(form.findChild<QRadioButton *>(QStringLiteral("Option3")), Qt::LeftButton);
    QTest::keyClicks(text2, step == Step::ShowQuestion ? QStringLiteral("1") : QStringLiteral("wrong"));

    const auto start = std::chrono::steady_clock::now();
    QTest::keyClick(text2, Qt::Key_Return);
    if (step != Step::RevealSpeedy) // the pause's one tick, without waiting a second for it
        QMetaObject::invokeMethod(timer1, "timeout");
    form.repaint();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double median(Step step, const QString &field)
{
    std::vector<double> times;
    for (int run = 0; run < 11; ++run)
        times.push_back(timeStep(step, field));
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    setUpApplication();

    const int longest = drillfile::MaxFieldLength;
    const struct {
        const char *label;
        QString field;
    } fields[] = {
        {"no blanks", repeatedTo(QStringLiteral("abcdefghijklmnopqrstuvwxyz"), longest)},
        {"blanks", repeatedTo(QStringLiteral("lorem ipsum dolor sit amet "), longest)},
        {"Japanese", repeatedTo(QStringLiteral("日本語の問題文をここに書きます"), longest)},
    };
    const struct {
        Step step;
        const char *label;
    } steps[] = {
        {Step::ShowQuestion, "show the question"},
        {Step::RevealNormal, "reveal the answer (NORMAL)"},
        {Step::RevealSpeedy, "reveal the answer (SPEEDY)"},
    };
    for (const auto &step : steps) {
        const double oneWord = median(step.step, QStringLiteral("word"));
        for (const auto &field : fields) {
            const double time = median(step.step, field.field);
            std::printf("long fields: %s, %d characters, %s: %.1f ms, one word %.1f ms (target < 50 ms)\n",
                        step.label, longest, field.label, time, oneWord);
        }
    }
    return 0;
}
