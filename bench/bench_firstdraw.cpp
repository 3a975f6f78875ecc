// The first presentation of a long question in one script, in a fresh
// process, so that nothing of that script's fonts has been found, loaded or
// shaped before: the file is chosen in SELECTFILE and loaded as the program
// does, then the time is taken from the Return that answers the first
// question until the window has painted the second one, a 4000-character
// field (or, with "word", a single word). Prints the milliseconds.
//   bench_firstdraw SCRIPT

#include "app/applicationsetup.h"
#include "app/windowmanager.h"
#include "drillfile/questionfile.h"
#include "engine/drill.h"
#include "testkit/scriptedrandom.h"
#include "ui/main/mainform.h"
#include "ui/select/selectfile.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

// Ordinary text of each script, blanks where the script has them.
const struct {
    const char *name;
    const char16_t *unit;
} Scripts[] = {
    {"word", u"word"},
    {"Latin", u"lorem ipsum dolor sit amet "},
    {"Japanese", u"日本語の問題文をここに書きます"},
    {"Devanagari", u"यह एक लंबा प्रश्न है जिसका उत्तर देना है "},
    {"Thai", u"นี่คือคำถามยาวที่ต้องตอบ "},
    {"Hangul", u"이것은 대답해야 할 긴 질문입니다 "},
    {"mixed", u"word यह प्रश्न คำถาม 질문 問題 вопрос ερώτηση "},
};

QString field(const char16_t *unit)
{
    const QString piece = QString::fromUtf16(unit);
    if (piece == u"word")
        return piece;
    QString text;
    while (text.size() < drillfile::MaxFieldLength)
        text += piece;
    text.truncate(drillfile::MaxFieldLength);
    if (text.back().isHighSurrogate())
        text.chop(1);
    return text;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    const char16_t *unit = nullptr;
    for (const auto &script : Scripts)
        if (std::strcmp(argv[1], script.name) == 0)
            unit = script.unit;
    if (!unit)
        return 2;

    QApplication app(argc, argv);
    setUpApplication();
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("f.txt")));
    const QString text = QStringLiteral("one\t1\r\n") + field(unit) + QStringLiteral("\tx\r\n");
    if (!file.open(QIODevice::WriteOnly) || file.write("\xEF\xBB\xBF" + text.toUtf8()) < 0)
        return 1;
    file.close();

    ScriptedRandom random; // the lowest open question every time
    Drill drill(random);
    WindowManager windows(drill, QFile::encodeName(folder.path()));
    windows.start();
    emit windows.selectFile()->fileChosen("f.txt");
    if (!QTest::qWaitFor([&] { return windows.mainForm() != nullptr; }, 10000))
        return 1;
    MainForm &form = *windows.mainForm();
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;
    auto *text2 = form.findChild<QLineEdit *>(QStringLiteral("Text2"));
    auto *timer1 = form.findChild<QTimer *>(QStringLiteral("Timer1"));
    QTest::keyClicks(text2, QStringLiteral("1"));

    const auto start = std::chrono::steady_clock::now();
    QTest::keyClick(text2, Qt::Key_Return);
    QMetaObject::invokeMethod(timer1, "timeout"); // the pause's one tick, without waiting a second for it
    form.repaint();
    std::printf("%.1f\n",
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    return 0;
}
