// Files dragged onto the drill window: one question file, wherever it lands,
// is the open command followed by that file; anything else naming files is
// ignored and leaves the text boxes as they were, while dragged text still
// goes into them.

#include "engine/drillstate.h"
#include "ui/main/mainform.h"

#include "testkit/scriptedrandom.h"
#include "tests/support/bytefolder.h"
#include "tests/support/filedrop.h"
#include "tests/support/userinput.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// Plays drags and drops on single child widgets of a real MainForm and checks what comes out: the
// helper's report of the drag, the window's signals, the drill's state and the text in the boxes.
// Qt Test calls init() and cleanup() around every test function and every data row, so each one
// gets its own folder, drill and window, and a row that locks the drill or deletes a file leaves
// nothing behind. The fileDropped signal comes after the drop has returned, so the tests run the
// event loop before they count it.
class tst_MainFormDrop : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void dropTakesOneQuestionFile_data();
    void dropTakesOneQuestionFile();
    void draggedTextStillGoesIntoTheAnswerBox();
    void dragIsLookedAtAsItEnters_data();
    void dragIsLookedAtAsItEnters();

private:
    std::unique_ptr<ByteFolder> m_dir;
    // Goes into the Drill's constructor; declared ahead of the drill so that it is destroyed after
    // it.
    ScriptedRandom m_random;
    std::unique_ptr<Drill> m_drill;
    std::unique_ptr<MainForm> m_form;
};

void tst_MainFormDrop::init()
{
    m_dir = std::make_unique<ByteFolder>();
    QVERIFY(m_dir->isValid());
    // The folder "sub/" comes before the file inside it. The last name starts with a continuation
    // byte and holds 0xFF, so it is not valid UTF-8 and has to be handled as raw bytes.
    for (const QByteArray &entry : {B("a.txt"), B("sub/"), B("sub/b.txt"), B("\x82\xa0\xff.txt")})
        QVERIFY(makeByteEntry(m_dir->path(), entry));
    // Set before the drill and the window exist, so that numbers drawn while they start up already
    // come from the script.
    m_random.Values = {0.0};
    m_drill = std::make_unique<Drill>(m_random);
    m_drill->chooseFile("a.txt");
    drillfile::Loaded loaded = drillfile::loadQuestionFile(m_dir->path(), "a.txt");
    // Checked before the records are moved into the window, as loaded.records is not to be used
    // after that.
    QCOMPARE(loaded.problem, drillfile::Problem::None);
    m_form = std::make_unique<MainForm>(*m_drill, std::move(loaded.records));
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void tst_MainFormDrop::cleanup()
{
    // Reverse order of creation: the window was built on a reference to the drill, so it goes
    // first. Resetting an empty pointer does nothing, so this also works when init() stopped
    // early.
    m_form.reset();
    m_drill.reset();
    m_dir.reset();
}

void tst_MainFormDrop::dropTakesOneQuestionFile_data()
{
    // urls: "@" stands for the fixture folder, percent-encoded; folder: the
    // one reported, relative to it; empty fileName: the drop is ignored.
    QTest::addColumn<QByteArrayList>("urls");
    // Object name of the child widget that receives the drop, looked up with findChild.
    QTest::addColumn<QString>("target");
    QTest::addColumn<Qt::DropActions>("offered");
    QTest::addColumn<QByteArray>("folder");
    QTest::addColumn<QByteArray>("fileName");

    const Qt::DropActions all = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    const QByteArrayList b{"file://@/sub/b.txt"};
    QTest::addRow("on the question") << b << QStringLiteral("Text1") << all << QByteArray("/sub")
                                     << QByteArray("b.txt");
    QTest::addRow("on the answer box")
        << b << QStringLiteral("Text2") << all << QByteArray("/sub") << QByteArray("b.txt");
    QTest::addRow("on the score") << b << QStringLiteral("Label3") << all << QByteArray("/sub")
                                  << QByteArray("b.txt");
    QTest::addRow("on the OK button")
        << b << QStringLiteral("Command3") << all << QByteArray("/sub") << QByteArray("b.txt");
    // init() already chose this file, yet dropping it counts as a drop like any other. It lies
    // directly in the fixture folder, so the relative folder is empty.
    QTest::addRow("the file drilled now") << QByteArrayList{"file://@/a.txt"} << QStringLiteral("Text2")
                                          << all << QByteArray() << QByteArray("a.txt");
    // The escapes %82%A0%FF stand for the same three bytes as the name made in init(), and the
    // signal must report them unchanged.
    QTest::addRow("named in no encoding")
        << QByteArrayList{"file://@/%82%A0%FF.txt"} << QStringLiteral("Text1") << all << QByteArray()
        << B("\x82\xa0\xff.txt");
    QTest::addRow("folder") << QByteArrayList{"file://@/sub"} << QStringLiteral("Text2") << all
                            << QByteArray() << QByteArray();
    QTest::addRow("two files") << QByteArrayList{"file://@/a.txt", "file://@/sub/b.txt"}
                               << QStringLiteral("Text1") << all << QByteArray() << QByteArray();
    QTest::addRow("web address") << QByteArrayList{"https://example.org/b.txt"} << QStringLiteral("Text2")
                                 << all << QByteArray() << QByteArray();
    QTest::addRow("missing file") << QByteArrayList{"file://@/gone.txt"} << QStringLiteral("Text2") << all
                                  << QByteArray() << QByteArray();
    // The same file and target as the first row, which is taken; only the missing copy action
    // makes this one ignored.
    QTest::addRow("move only") << b << QStringLiteral("Text1") << Qt::DropActions(Qt::MoveAction)
                               << QByteArray() << QByteArray();
}

void tst_MainFormDrop::dropTakesOneQuestionFile()
{
    QFETCH(QByteArrayList, urls);
    QFETCH(QString, target);
    QFETCH(Qt::DropActions, offered);
    QFETCH(QByteArray, folder);
    QFETCH(QByteArray, fileName);

    // A judged answer, so that the open command's part shows.
    auto *text1 = m_form->findChild<QPlainTextEdit *>(QStringLiteral("Text1"));
    auto *text2 = m_form->findChild<QLineEdit *>(QStringLiteral("Text2"));
    QVERIFY(text1 && text2);
    typeInto(text2, QStringLiteral("wrong"));
    QTest::keyClick(text2, Qt::Key_Return);
    // Both values differ from the NoValue and Unlock expected after a taken drop, so the checks at
    // the end can tell a reset from a state that never moved.
    QCOMPARE(m_drill->state().Verdict, Judgement::AskAgain);
    QCOMPARE(m_drill->state().KeyLock, LockState::Lock);
    const QString question = text1->toPlainText();
    const QString typed = text2->text();
    for (QByteArray &url : urls)
        url.replace('@', m_dir->path().toPercentEncoding("/"));
    const std::unique_ptr<QMimeData> data = uriList(urls);
    QSignalSpy dropped(m_form.get(), &MainForm::fileDropped);
    QSignalSpy opened(m_form.get(), &MainForm::openRequested);

    const DropOutcome outcome = dropOn(m_form->findChild<QWidget *>(target), data.get(), offered);

    const bool taken = !fileName.isEmpty();
    QCOMPARE(outcome.entered, taken);
    QCOMPARE(outcome.dropped, taken);
    // Copy is expected even where move and link are offered too, so the source is never told that
    // its file was moved away.
    QCOMPARE(outcome.action, taken ? Qt::CopyAction : Qt::IgnoreAction);
    // Nothing may be emitted while the drop is still being handled; the signal is due only once
    // the event loop runs. Ignored rows get the same turns, so a late signal would be counted
    // there too.
    QCOMPARE(dropped.count(), 0);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(dropped.count(), taken ? 1 : 0);
    QCOMPARE(opened.count(), 0);
    if (taken) {
        QCOMPARE(dropped.first().at(0).toByteArray(), m_dir->path() + folder);
        QCOMPARE(dropped.first().at(1).toByteArray(), fileName);
        QCOMPARE(m_drill->state().Verdict, Judgement::NoValue);
        QCOMPARE(m_drill->state().KeyLock, LockState::Unlock);
    } else {
        QCOMPARE(m_drill->state().Verdict, Judgement::AskAgain);
        QCOMPARE(m_drill->state().KeyLock, LockState::Lock);
    }
    // No path lands in a text box.
    QCOMPARE(text1->toPlainText(), question);
    QCOMPARE(text2->text(), typed);
}

void tst_MainFormDrop::draggedTextStillGoesIntoTheAnswerBox()
{
    auto *text2 = m_form->findChild<QLineEdit *>(QStringLiteral("Text2"));
    QVERIFY(text2);
    QMimeData data;
    // Sets text and no URLs, which is what separates this drag from one naming files.
    data.setText(QStringLiteral("りんご"));
    QSignalSpy dropped(m_form.get(), &MainForm::fileDropped);

    const DropOutcome outcome = dropOn(text2, &data, Qt::CopyAction | Qt::MoveAction);

    QVERIFY(outcome.dropped);
    QCOMPARE(text2->text(), QStringLiteral("りんご"));
    QCoreApplication::processEvents();
    QCOMPARE(dropped.count(), 0);
}

void tst_MainFormDrop::dragIsLookedAtAsItEnters_data()
{
    QTest::addColumn<QString>("target");
    QTest::addRow("on the question") << QStringLiteral("Text1");
    QTest::addRow("on the answer box") << QStringLiteral("Text2");
    QTest::addRow("on the score") << QStringLiteral("Label3");
}

void tst_MainFormDrop::dragIsLookedAtAsItEnters()
{
    // The file goes while the drag is under way: the moves still take what
    // the drag named as it entered, and the drop, looking afresh, finds nothing.
    QFETCH(QString, target);
    QWidget *widget = m_form->findChild<QWidget *>(target);
    QVERIFY(widget);
    const QByteArray path = m_dir->path() + "/sub/b.txt";
    const std::unique_ptr<QMimeData> data = filesDragged({path});
    QSignalSpy dropped(m_form.get(), &MainForm::fileDropped);

    // The QVERIFY inside the lambda returns from the lambda alone: a failed removal is recorded,
    // but the drag carries on.
    const DragSteps steps =
        dragAcross(widget, data.get(), [&] { QVERIFY(QFile::remove(QFile::decodeName(path))); });

    QVERIFY(steps.entered);
    QVERIFY(steps.movesTaken);
    // Refused although the enter and the moves were accepted, since the file is gone by then.
    QVERIFY(!steps.dropped);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(dropped.count(), 0);
}

// Supplies a main() with the QApplication that widgets need. The moc include after it is required
// because a Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(tst_MainFormDrop)
#include "tst_mainformdrop.moc"
