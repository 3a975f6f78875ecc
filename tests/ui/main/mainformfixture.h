#pragma once

// MAINFORM built on a real drill over a question file in a temporary folder,
// driven through its widgets by real key, mouse and timer events: what the
// tests of each of its subjects share.

#include "drillfile/questionfile.h"
#include "engine/drill.h"
#include "engine/randomsource.h"
#include "ui/common/fonts.h"
#include "ui/main/mainform.h"
#include "ui/main/mainlayout.h"

#include "testkit/scriptedrandom.h"
#include "tests/support/expectedtexts.h"
#include "tests/support/heldkey.h"
#include "tests/support/modaldriver.h"
#include "tests/support/userinput.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFontInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

#include <functional>
#include <memory>
#include <utility>

namespace mainformtest {

inline QList<QWidget *> visibleTopLevels()
{
    QList<QWidget *> shown;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible())
            shown.append(w);
    }
    return shown;
}

// Design twips at the logical 96 DPI the offscreen screen reports, whatever
// the device pixel ratio.
inline int px(int twips)
{
    return qRound(twips / 15.0);
}

inline const QString FileName = QStringLiteral("drill.txt");
inline const QString QuestionForm1 = expected::questionForm(QStringLiteral("apple"), 1);
inline const QString QuestionForm2 = expected::questionForm(QStringLiteral("dog"), 2);
inline const QString Answer1 = QStringLiteral("りんご");
inline const QString NotChangedAt0 = expected::shownInBox(expected::pauseLengthNotChanged(0));
inline const QString OutOfRange = expected::shownInBox(expected::PauseLengthOutOfRange);

inline QString changedTo(int seconds)
{
    return expected::shownInBox(expected::pauseLengthChanged(seconds));
}

// Every object of the window as designed. Empty fields are not the
// control's to check: the timers and menu objects have only a name and a kind.
struct Design {
    const char *name = nullptr;
    const char *className = nullptr;
    QString caption{};
    QString fontFamily{};
    qreal pointSize = 0;
    // What the resolved face must be.
    QString faceKind{};
    QColor background{}, foreground{};
    // Width and height in twips where the window does not size it.
    QSize twips{};
    // Its column in the bottom row, left to right; -1 above the row.
    int column = -1;
    // A word its spoken name holds (captions and values included).
    QString says{};
    // In the bottom row, twips: the gap to the column on its left (to the
    // window's edge for the first) and its top below the answer box.
    QPoint inRow{};
};

inline const QString Mincho = QStringLiteral("ＭＳ Ｐ明朝");
inline const QString Times = QStringLiteral("Times New Roman");
inline const QString MinchoFaces = QStringLiteral("Mincho|明朝|Serif CJK|Serif JP");
inline const QString SerifFaces = QStringLiteral("Liberation Serif|DejaVu Serif|Times");
inline const QColor Black(0, 0, 0), White(255, 255, 255), Yellow(255, 255, 0), Navy(0, 0, 64);

inline const QList<Design> &designs()
{
    // One row a control, laid out by hand: clang-format would give every field a line.
    // clang-format off
    static const QList<Design> all = {
        {"Text1", "QPlainTextEdit", QuestionForm1, Mincho, 13.5, MinchoFaces, Black, White, {}, -1, "Message"},
        {"Text2", "QLineEdit", "", Mincho, 13.5, MinchoFaces, Navy, White, {0, 495}, -1, "Answer"},
        {"Label1", "QLabel", expected::askedCounter(1), Times, 24.0, SerifFaces, Black, Yellow, {}, 0,
         expected::askedCounter(1), {50, 50}},
        {"Label2", "QLabel", expected::ScoreHeading, Times, 9.75, SerifFaces, Black, Yellow, {1335, 255}, 2,
         expected::ScoreHeading, {50, 50}},
        {"Label3", "QLabel", "0", Times, 18.0, SerifFaces, Black, Yellow, {1335, 375}, 2, "Score 0", {50, 305}},
        {"Label4", "QLabel", "", Times, 15.0, SerifFaces, Black, Yellow, {1335, 375}, 3, "Time", {50, 305}},
        {"Label5", "QLabel", expected::TimeHeading, Times, 9.75, SerifFaces, Black, Yellow, {1335, 255}, 3,
         expected::TimeHeading, {50, 50}},
        {"Label6", "QLabel", expected::ProgressHeading, Times, 9.75, SerifFaces, Black, Yellow, {2415, 255}, 1,
         expected::ProgressHeading, {50, 50}},
        {"Label7", "QLabel", expected::progress(0, 3, "0.00"), Times, 15.0, SerifFaces, Black, Yellow,
         {2415, 375}, 1, expected::progress(0, 3, "0.00"), {50, 355}},
        {"Option1", "QRadioButton", expected::Option1Caption, Times, 12.0, SerifFaces, Black, White, {1575, 285},
         4, expected::Option1Caption, {50, 0}},
        {"Option2", "QRadioButton", expected::Option2Caption, Times, 12.0, SerifFaces, Black, White, {1575, 285},
         4, expected::Option2Caption, {50, 285}},
        {"Option3", "QRadioButton", expected::Option3Caption, Times, 12.0, SerifFaces, Black, White, {1575, 300},
         4, expected::Option3Caption, {50, 570}},
        {"Command2", "QPushButton", expected::ExitCaption, {}, 0, {}, {}, {}, {735, 615}, 5, expected::ExitCaption, {150, 50}},
        {"Command3", "QPushButton", expected::OkCaption, {}, 0, {}, {}, {}, {735, 615}, 6, expected::OkCaption, {150, 50}},
        {"Timer1", "QTimer"},
        {"Timer2", "QTimer"},
        {"mn_file", "QAction"},
        {"mn_Open", "QAction"},
        {"haifn1", "QAction"},
        {"mn_end", "QAction"},
        {"mn_config", "QAction"},
        {"mn_ChengeSec", "QAction"},
        {"haifn2", "QAction"},
        {"mn_copyright", "QAction"},
    };
    // clang-format on
    return all;
}

inline bool isControl(const Design &d)
{
    return !d.says.isEmpty();
}

inline const Design &designOf(const QString &name)
{
    for (const Design &d : designs()) {
        if (name == QLatin1String(d.name))
            return d;
    }
    qFatal("no design for %s", qPrintable(name));
}

// One row per object the filter takes, named after it.
inline void addDesignRows(bool (*take)(const Design &) = nullptr)
{
    QTest::addColumn<QString>("name");
    for (const Design &d : designs()) {
        if (!take || take(d))
            QTest::addRow("%s", d.name) << QString::fromLatin1(d.name);
    }
}

// The window over a three-question file, loaded, shown and active before
// each test of every subject's test class, and gone after it.
class MainFormFixture : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { prepareFolder(); }
    void init() { openWindow(); }
    void cleanup() { closeWindow(); }

protected:
    void prepareFolder()
    {
        QVERIFY(m_dir.isValid());
        QFile file(m_dir.filePath(FileName));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Shift-JIS, CR LF: apple / りんご, dog / 犬, Capital of France / Paris.
        file.write("apple\t\x82\xe8\x82\xf1\x82\xb2\r\n"
                   "dog\t\x8c\xa2\r\n"
                   "Capital of France\tParis\r\n");
        file.close();
        QFile nbsp(m_dir.filePath(QStringLiteral("nbsp.txt")));
        QVERIFY(nbsp.open(QIODevice::WriteOnly));
        nbsp.write(QStringLiteral("a\u00A0b\tx\r\n").toUtf8()); // UTF-8, which Linux editors write
        nbsp.close();
        ui::installFontSubstitutions();
    }

    void openWindow()
    {
        m_random.Values = {0.0}; // the first draw presents question 1
        m_form = loadForm(QFile::encodeName(FileName));
        QVERIFY(m_form);
        for (const char *name :
             {"Text1",  "Text2",  "Label1",  "Label2",  "Label3",       "Label4",      "Label5",
              "Label6", "Label7", "Option1", "Option2", "Option3",      "Command2",    "Command3",
              "Timer1", "Timer2", "mn_Open", "mn_end",  "mn_ChengeSec", "mn_copyright"})
            QVERIFY2(m_form->findChild<QObject *>(QLatin1String(name)), name);
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        m_form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    }

    void closeWindow()
    {
        m_form.reset();
        m_drill.reset();
        QTRY_VERIFY(visibleTopLevels().isEmpty());
    }

    // MAINFORM loaded as the hand-over loads it, on a new drill: the chosen
    // file of the folder read and checked first. Null when it is refused.
    std::unique_ptr<MainForm> loadForm(const QByteArray &fileName)
    {
        m_form.reset();
        m_drill = std::make_unique<Drill>(m_random);
        m_drill->chooseFile(fileName);
        drillfile::Loaded loaded = drillfile::loadQuestionFile(QFile::encodeName(m_dir.path()), fileName);
        if (loaded.problem != drillfile::Problem::None) {
            qWarning("%s refused", fileName.constData());
            return nullptr;
        }
        return std::make_unique<MainForm>(*m_drill, std::move(loaded.records));
    }

    const DrillState &state() const { return m_drill->state(); }

    template <typename T>
    T *control(const char *name) const
    {
        T *widget = m_form->findChild<T *>(QLatin1String(name));
        if (!widget)
            qWarning("no control %s", name);
        return widget;
    }
    QPlainTextEdit *text1() const { return control<QPlainTextEdit>("Text1"); }
    QLineEdit *text2() const { return control<QLineEdit>("Text2"); }
    QLabel *label(const char *name) const { return control<QLabel>(name); }
    QTimer *timer(const char *name) const { return control<QTimer>(name); }
    QAction *action(const char *name) const { return control<QAction>(name); }

    QTemporaryDir m_dir;
    ScriptedRandom m_random;
    std::unique_ptr<Drill> m_drill; // outlives the window, as in the program
    std::unique_ptr<MainForm> m_form;
};

} // namespace mainformtest
