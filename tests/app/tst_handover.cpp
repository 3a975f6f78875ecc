// The two windows through the real hand-over: start-up, the double-click, the
// open and end commands, closing by the frame, and question files that are
// refused, each in a temporary program folder.

#include "app/fileloader.h"
#include "app/windowmanager.h"
#include "drillfile/questionfile.h"
#include "engine/drill.h"
#include "engine/randomsource.h"
#include "ui/common/workers.h"
#include "ui/main/mainform.h"
#include "ui/select/selectfile.h"

#include "testkit/scriptedrandom.h"
#include "tests/support/addressspacelimit.h"
#include "tests/support/expectedtexts.h"
#include "tests/support/folderlisting.h"
#include "tests/support/foldersnapshot.h"
#include "tests/support/gapprobe.h"
#include "tests/support/modaldriver.h"
#include "tests/support/questionfiles.h"
#include "tests/support/userinput.h"
#include "tests/support/windowshows.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <sys/stat.h>

namespace {

// CR LF goes first, then a lone CR (13) becomes LF (10). In the other order "a\r\nb" would end up
// with two breaks instead of one.
QString normalisedBreaks(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QChar(13), QChar(10));
    return text;
}

const QByteArray Animals = "dog\tinu\r\ncat\tneko\r\nfish\tsakana\r\n";
const QByteArray Capitals = "Capital of France\tParis\r\nCapital of Italy\tRome\r\n";

// Makes the entry a row needs at `path`; false if it could not.
using Fixture = std::function<bool(const QString &path)>;

// Copies the bytes into the function, which runs only when badInput() calls it, long after the
// data function has returned. Empty content still creates the file, as 0 bytes written equals the
// size 0.
Fixture holding(const QByteArray &bytes)
{
    return [bytes](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
}

// Holes only, so the size costs no disk.
Fixture sparseFile(qint64 size)
{
    // open() creates the file and resize() then sets its length without writing any content.
    return [size](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.resize(size);
    };
}

} // namespace

// Lets a Fixture travel through a data column and QFETCH, which need a metatype. It stands outside
// the unnamed namespace because the macro specialises a Qt template.
Q_DECLARE_METATYPE(Fixture)

class tst_Handover : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startUpShowsOnlySelectFile();
    void doubleClickOpensMainFormAtQ1();
    void closingSelectFileEndsTheProgram_data();
    void closingSelectFileEndsTheProgram();
    void openDuringARunningPauseStartsAfresh();
    void openThenAnotherFileDrillsThatFile();
    void endCommandsEndTheProgram_data();
    void endCommandsEndTheProgram();
    void unloadingWhatIsNotLoadedDoesNothing();
    void refusedFileEndsAtAFreshSelectFile();
    void refusalKeepsTheDrillIntact_data();
    void refusalKeepsTheDrillIntact();
    void badInput_data();
    void badInput();
    void longestFieldsShowWhole_data();
    void longestFieldsShowWhole();
    void outOfMemoryKeepsTheLastDrill();
    void largeFileLoadsWhileTheWindowAnswers();
    void choiceDuringALoadIsIgnored();
    void closingDuringALoadEndsTheProgram_data();
    void closingDuringALoadEndsTheProgram();

private:
    // Used by the tests that have to act while a load is still running.
    void writeSlowFile(const QString &name);
    void write(const QString &name, const QByteArray &bytes);
    void startProgram();
    void settle();
    // Null while no SELECTFILE is loaded, and so a check that one is there.
    QListView *fileList() const;
    QStringList listed() const;
    void doubleClickOnly(const QString &name);
    void doubleClick(const QString &name);
    // Looks the control up again on each call, so a new MAINFORM is never mixed up with controls
    // of an earlier one. Null while no MAINFORM is loaded.
    template <typename T>
    T *control(const char *name) const;
    void answer(const QString &text);
    void setPauseLength(const QString &typed);
    void expectDrillAtQ1(int total, const QString &firstQuestion);
    DrillState drillAnimalsThenOpen();

    std::unique_ptr<QTemporaryDir> m_dir;
    // The drill draws from this source, so it stands before m_drill and is destroyed after it.
    std::unique_ptr<ScriptedRandom> m_random;
    std::unique_ptr<Drill> m_drill; // the drill of the program's run
    // Null until startProgram(), which lets a test write its files or seed the drill first.
    std::unique_ptr<WindowManager> m_windows;
    // Counts the signal by which the manager tells that the program may end.
    std::unique_ptr<QSignalSpy> m_noWindowLeft;
    // Works through steps queued with then() as modal boxes open, and keeps a record of each box
    // in boxes.
    std::unique_ptr<ModalDriver> m_modal;
    // Counts how often MAINFORM was shown, so that even a brief appearance is noticed.
    std::unique_ptr<WindowShows> m_shows;
};

// Prepares the surroundings but starts nothing. Each row gets its own folder and drill, so neither
// files nor scores carry over.
void tst_Handover::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_random = std::make_unique<ScriptedRandom>();
    m_drill = std::make_unique<Drill>(*m_random);
    m_modal = std::make_unique<ModalDriver>();
    m_shows = std::make_unique<WindowShows>();
    m_windows.reset();
    m_noWindowLeft.reset();
}

void tst_Handover::cleanup()
{
    // Windows go first, then settle() carries out their deferred deletion; only after that can the
    // list of top-level widgets be empty. m_modal stays until then, and a window still alive here
    // fails the row.
    m_shows.reset();
    m_noWindowLeft.reset();
    m_windows.reset();
    settle();
    m_modal.reset();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
    m_dir.reset();
}

// Replaces a file of the same name, since WriteOnly truncates.
void tst_Handover::write(const QString &name, const QByteArray &bytes)
{
    QFile file(QDir(m_dir->path()).filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

// One record and then line ends up to the largest size accepted: the file
// that takes longest to check.
void tst_Handover::writeSlowFile(const QString &name)
{
    const QByteArray record = "q\ta\r\n";
    // The record takes 5 bytes, so MaxFileBytes - 5 line ends bring the file to exactly the limit.
    // Blank lines make no record: the tests expect a total of 1.
    write(name, record + QByteArray(drillfile::MaxFileBytes - record.size(), '\n'));
}

void tst_Handover::startProgram()
{
    m_windows = std::make_unique<WindowManager>(*m_drill, QFile::encodeName(m_dir->path()));
    // Connected before start(), so a signal sent too early would be counted and not lost.
    m_noWindowLeft = std::make_unique<QSignalSpy>(m_windows.get(), &WindowManager::noWindowLeft);
    m_windows->start();
}

// Lets the zero-timers and deferred deletes of the last event run.
void tst_Handover::settle()
{
    // Deferred deletes are sent explicitly because processEvents() need not deliver them while no
    // event loop is running. Several rounds are made since handling one event may post another.
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

QListView *tst_Handover::fileList() const
{
    SelectFile *select = m_windows ? m_windows->selectFile() : nullptr;
    return select ? select->findChild<QListView *>(QStringLiteral("File1")) : nullptr;
}

// Waits for the listing before it reads the rows. An empty result can also mean that there is no
// SELECTFILE or that the listing did not come in time.
QStringList tst_Handover::listed() const
{
    QStringList names;
    const QListView *list = fileList();
    if (list && waitForListing(list))
        for (int row = 0; row < list->model()->rowCount(); ++row)
            names.append(list->model()->index(row, 0).data().toString());
    return names;
}

void tst_Handover::doubleClick(const QString &name)
{
    // Returns when the load has ended, whether the file was accepted or refused. After a refusal
    // the box may still be on its way, so callers wait for it separately.
    doubleClickOnly(name);
    // The chosen file loads off the window's thread; MAINFORM comes once it is there.
    QTRY_VERIFY(!m_windows->loadingFile());
}

// Returns while the file may still be loading, for tests that look at or disturb a running load.
void tst_Handover::doubleClickOnly(const QString &name)
{
    QListView *list = fileList();
    QVERIFY(list);
    QVERIFY(waitForListing(list));
    // The -1 asks for all matches instead of the first, so a name listed twice fails the check
    // below as much as one that is missing.
    const QModelIndexList entries =
        list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, name, -1, Qt::MatchExactly);
    QCOMPARE(entries.size(), 1);
    doubleClickEntry(list, entries.first());
}

template <typename T>
T *tst_Handover::control(const char *name) const
{
    MainForm *form = m_windows ? m_windows->mainForm() : nullptr;
    return form ? form->findChild<T *>(QLatin1String(name)) : nullptr;
}

// Goes through real key events, so the answer takes the same way as a user's, and Return hands it
// in.
void tst_Handover::answer(const QString &text)
{
    auto *text2 = control<QLineEdit>("Text2");
    QVERIFY(text2);
    typeInto(text2, text);
    QTest::keyClick(text2, Qt::Key_Return);
}

// Both steps are queued before the command is triggered, because trigger() returns only after the
// modal boxes have closed. The first step types the length and presses Return, the second
// confirms.
void tst_Handover::setPauseLength(const QString &typed)
{
    auto *changeSec = control<QAction>("mn_ChengeSec");
    QVERIFY(changeSec);
    const qsizetype before = m_modal->boxes.size();
    m_modal->then([typed](QWidget *box) {
        if (auto *edit = box->findChild<QLineEdit *>()) {
            edit->selectAll();
            typeInto(edit, typed);
            QTest::keyClick(edit, Qt::Key_Return);
        }
    });
    m_modal->then(clickOk()); // the confirmation
    changeSec->trigger();
    // Exactly two boxes, the input and its confirmation; a rejected value or an extra message
    // would change the count.
    QCOMPARE(m_modal->boxes.size(), before + 2);
}

// Describes a drill that has just begun: MAINFORM alone on screen, question 1 asked, and score,
// progress, clock and pause length at zero. Run after an earlier drill, it also shows that nothing
// of that one is left.
void tst_Handover::expectDrillAtQ1(int total, const QString &firstQuestion)
{
    MainForm *form = m_windows->mainForm();
    QVERIFY(form);
    QVERIFY(form->isVisible());
    QVERIFY(!m_windows->selectFile());
    // The counter already shows 1 for the question on screen, although none is done yet.
    QCOMPARE(control<QLabel>("Label1")->text(), expected::askedCounter(1));
    QCOMPARE(control<QLabel>("Label3")->text(), QStringLiteral("0"));
    QCOMPARE(control<QLabel>("Label7")->text(), expected::progress(0, total, "0.00"));
    // The scripted draw of 0 picks question 1.
    QCOMPARE(control<QPlainTextEdit>("Text1")->toPlainText(), expected::questionForm(firstQuestion, 1));
    QCOMPARE(control<QLineEdit>("Text2")->text(), QString());
    QCOMPARE(m_drill->state().Score, qint64(0));
    QCOMPARE(m_drill->state().Pass.DoneCount, 0);
    QCOMPARE(m_drill->state().ElapsedSec, 0);
    QCOMPARE(m_drill->state().WaitSec, 0);
    QCOMPARE(m_drill->state().Mode, DrillMode::Normal);
    QVERIFY(control<QRadioButton>("Option1")->isChecked());
}

// a.txt drilled and answered once, then "開く": the drill as it was before the command.
DrillState tst_Handover::drillAnimalsThenOpen()
{
    startProgram();
    doubleClick(QStringLiteral("a.txt"));
    answer(QStringLiteral("inu"));
    // A copy, not a reference, so it keeps the state from before the command.
    const DrillState drilled = m_drill->state();
    control<QAction>("mn_Open")->trigger();
    settle();
    return drilled;
}

void tst_Handover::startUpShowsOnlySelectFile()
{
    write(QStringLiteral("a.txt"), Animals);
    write(QStringLiteral("B.TXT"), Capitals);
    write(QStringLiteral("c.doc"), Animals);
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("d.txt")));
    // Values the load step sets afresh, so the checks below see that it ran.
    DrillState seeded;
    seeded.ElapsedSec = 7;
    seeded.WaitSec = 3;
    seeded.KeyLock = LockState::Lock;
    // Has to happen before startProgram(), which hands the manager a reference to this object.
    m_drill = std::make_unique<Drill>(*m_random, seeded);

    startProgram();

    QVERIFY(!m_windows->mainForm());
    SelectFile *select = m_windows->selectFile();
    QVERIFY(select);
    QVERIFY(select->isVisible());
    // c.doc has another ending and d.txt is a folder, so both are left out; B.TXT shows that the
    // case of the ending does not matter.
    QCOMPARE(listed(), (QStringList{"a.txt", "B.TXT"}));
    // The load step ran and filled the table before handing over.
    QCOMPARE(m_drill->state().MsgTable.value(Msg::Right), expected::Right);
    QCOMPARE(m_drill->state().ElapsedSec, 0);
    QCOMPARE(m_drill->state().WaitSec, 0);
    QCOMPARE(m_drill->state().KeyLock, LockState::Unlock);
    // From the option buttons of a window just created: Option1.
    QCOMPARE(m_drill->state().Mode, DrillMode::Normal);
    QCOMPARE(m_drill->state().FileChosen, FileChoice::NoValue);
    QCOMPARE(m_drill->state().DrillFileName, QByteArray());

    // Gives a MAINFORM that opens late the chance to show up before it is ruled out.
    settle();
    QCOMPARE(m_shows->mainForm, 0);
    const QWidgetList windows = QApplication::topLevelWidgets();
    QCOMPARE(windows.size(), 1);
    QCOMPARE(windows.first(), select);
    QCOMPARE(m_noWindowLeft->count(), 0);
    QVERIFY(QTest::qWaitForWindowActive(select));
    QTRY_COMPARE(QApplication::focusWidget(), fileList());
}

void tst_Handover::doubleClickOpensMainFormAtQ1()
{
    write(QStringLiteral("a.txt"), Animals);
    startProgram();
    // A QPointer turns null when its window is deleted, which lets the checks below tell hidden
    // from gone.
    const QPointer<SelectFile> chooser = m_windows->selectFile();

    doubleClick(QStringLiteral("a.txt"));

    QCOMPARE(m_drill->state().DrillFileName, QByteArray("a.txt"));
    QCOMPARE(m_drill->state().FileChosen, FileChoice::Chosen);
    expectDrillAtQ1(3, QStringLiteral("dog"));
    QCOMPARE(m_shows->mainForm, 1);
    QVERIFY2(m_shows->selectFileShownAtMainFormShow, "SELECTFILE goes only after MAINFORM is displayed");
    // At this point the chooser may be deleted already or only hidden; after settle() it has to be
    // gone.
    QVERIFY(!chooser || !chooser->isVisible());

    QVERIFY(QTest::qWaitForWindowActive(m_windows->mainForm()));
    QTRY_COMPARE(QApplication::focusWidget(), control<QLineEdit>("Text2"));
    settle();
    QVERIFY(!chooser);
    QCOMPARE(m_noWindowLeft->count(), 0);
    QCOMPARE(m_modal->boxes.size(), 0);
}

void tst_Handover::closingSelectFileEndsTheProgram_data()
{
    QTest::addColumn<bool>("afterOpen");
    QTest::addRow("at start-up") << false;
    QTest::addRow("after the open command") << true;
}

void tst_Handover::closingSelectFileEndsTheProgram()
{
    // The second row takes the way through MAINFORM and back, to show that a SELECTFILE opened by
    // the command ends the program just like the first one.
    QFETCH(bool, afterOpen);
    write(QStringLiteral("a.txt"), Animals);
    startProgram();
    if (afterOpen) {
        doubleClick(QStringLiteral("a.txt"));
        QVERIFY(m_windows->mainForm());
        control<QAction>("mn_Open")->trigger();
        QVERIFY(!m_windows->mainForm());
    }
    settle();
    // Changing from one window to the other must not count as having none left.
    QCOMPARE(m_noWindowLeft->count(), 0);

    QVERIFY(m_windows->selectFile()->close());

    QVERIFY(!m_windows->selectFile());
    QTRY_COMPARE(m_noWindowLeft->count(), 1);
    settle();
    // Counted again after pending events have run, to catch a signal sent twice.
    QCOMPARE(m_noWindowLeft->count(), 1);
    QCOMPARE(m_shows->mainForm, afterOpen ? 1 : 0);
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

// Builds up a state with much to reset: another mode, a pause of 3 seconds, a score and two
// running timers. The open command must end all of it without an event from the old window
// reaching the new drill.
void tst_Handover::openDuringARunningPauseStartsAfresh()
{
    write(QStringLiteral("a.txt"), Animals);
    // Question 1, then extra points worth having.
    m_random->Values = {0.0, 0.9};
    startProgram();
    doubleClick(QStringLiteral("a.txt"));
    QVERIFY(m_windows->mainForm());

    QTest::mouseClick(control<QRadioButton>("Option2"), Qt::LeftButton);
    QCOMPARE(m_drill->state().Mode, DrillMode::TryAgain);
    setPauseLength(QStringLiteral("3"));
    QCOMPARE(m_drill->state().WaitSec, 3);
    answer(QStringLiteral("inu"));

    // Taken before the command, as control() finds nothing once MAINFORM is unloaded.
    const QPointer<MainForm> oldForm = m_windows->mainForm();
    const QPointer<QTimer> timer1 = control<QTimer>("Timer1");
    const QPointer<QTimer> timer2 = control<QTimer>("Timer2");
    QVERIFY(timer1 && timer2);
    QVERIFY2(timer1->isActive(), "the pause is running");
    QVERIFY2(timer2->isActive(), "the clock is running");
    // Without a score here, the later check for a score of zero would prove nothing.
    QVERIFY(m_drill->state().Score != 0);
    // Written after the first listing, so it can appear below only if the new SELECTFILE reads the
    // folder again.
    write(QStringLiteral("later.txt"), Capitals);

    control<QAction>("mn_Open")->trigger();

    QVERIFY(!m_windows->mainForm());
    QVERIFY(!oldForm || !oldForm->isVisible());
    // Either outcome will do right after the command: the timer is deleted or it has stopped.
    // Deletion is required only after settle().
    QVERIFY(!timer1 || !timer1->isActive());
    QVERIFY(!timer2 || !timer2->isActive());
    QVERIFY(m_windows->selectFile());
    QVERIFY(m_windows->selectFile()->isVisible());
    QCOMPARE(listed(), (QStringList{"a.txt", "later.txt"}));
    QCOMPARE(m_drill->state().Verdict, Judgement::NoValue);
    QCOMPARE(m_drill->state().KeyLock, LockState::Unlock);
    // Stays Chosen from the first file; the open command does not take it back to NoValue.
    QCOMPARE(m_drill->state().FileChosen, FileChoice::Chosen);
    settle();
    QVERIFY(!oldForm);
    QVERIFY(!timer1);
    QCOMPARE(m_noWindowLeft->count(), 0);

    doubleClick(QStringLiteral("a.txt"));
    expectDrillAtQ1(3, QStringLiteral("dog"));
    QVERIFY(!control<QTimer>("Timer1")->isActive());
    QVERIFY(!control<QTimer>("Timer2")->isActive());
    // One show per drill.
    QCOMPARE(m_shows->mainForm, 2);
}

void tst_Handover::openThenAnotherFileDrillsThatFile()
{
    write(QStringLiteral("a.txt"), Animals);
    write(QStringLiteral("b.txt"), Capitals);
    startProgram();
    doubleClick(QStringLiteral("a.txt"));
    answer(QStringLiteral("inu"));
    control<QAction>("mn_Open")->trigger();

    doubleClick(QStringLiteral("b.txt"));

    QCOMPARE(m_drill->state().DrillFileName, QByteArray("b.txt"));
    expectDrillAtQ1(2, QStringLiteral("Capital of France"));
    QCOMPARE(m_drill->state().TotalQ, 2);
    // Answers count from 1, so index 2 is the second and last record.
    QCOMPARE(m_drill->state().Answers.at(2), QStringLiteral("Rome"));
}

void tst_Handover::endCommandsEndTheProgram_data()
{
    QTest::addColumn<QString>("how");
    QTest::addRow("Command2 clicked") << QStringLiteral("Command2");
    QTest::addRow("mn_end chosen") << QStringLiteral("mn_end");
    QTest::addRow("closed by its frame") << QStringLiteral("frame");
}

// Ends the program by button, menu or window frame and expects the same from all three: no window,
// no running timer, one signal and no box asking back.
void tst_Handover::endCommandsEndTheProgram()
{
    QFETCH(QString, how);
    write(QStringLiteral("a.txt"), Animals);
    startProgram();
    doubleClick(QStringLiteral("a.txt"));
    answer(QStringLiteral("inu")); // pause and clock running
    // Held before the end, since afterwards the form can no longer be reached through the manager.
    const QPointer<MainForm> form = m_windows->mainForm();
    const QPointer<QTimer> timer1 = control<QTimer>("Timer1");
    QVERIFY(form && timer1 && timer1->isActive());

    if (how == u"Command2")
        QTest::mouseClick(control<QPushButton>("Command2"), Qt::LeftButton);
    else if (how == u"mn_end")
        control<QAction>("mn_end")->trigger();
    else
        QVERIFY(form->close());

    QVERIFY(!m_windows->mainForm());
    QVERIFY(!m_windows->selectFile());
    QVERIFY(!form || !form->isVisible());
    QVERIFY(!timer1 || !timer1->isActive());
    QTRY_COMPARE(m_noWindowLeft->count(), 1);
    settle();
    // Still one after pending events have run: the form's deletion must not send a second signal.
    QCOMPARE(m_noWindowLeft->count(), 1);
    QVERIFY(!form);
    QCOMPARE(m_modal->boxes.size(), 0);
}

void tst_Handover::unloadingWhatIsNotLoadedDoesNothing()
{
    write(QStringLiteral("a.txt"), Animals);
    // Built without start(), so neither window is loaded when the unload calls come.
    m_windows = std::make_unique<WindowManager>(*m_drill, QFile::encodeName(m_dir->path()));
    QSignalSpy noWindowLeft(m_windows.get(), &WindowManager::noWindowLeft);

    m_windows->unloadMainForm();
    m_windows->unloadSelectFile();
    settle();
    // The signal belongs to the unloading of a last window, not to a call that finds nothing to
    // unload.
    QCOMPARE(noWindowLeft.count(), 0);

    m_windows->showSelectFile();
    SelectFile *select = m_windows->selectFile();
    // With a SELECTFILE already loaded, the call must keep it and not create a second one.
    m_windows->showSelectFile();
    QCOMPARE(m_windows->selectFile(), select);
    m_windows->unloadMainForm();
    settle();
    QCOMPARE(noWindowLeft.count(), 0);
    QCOMPARE(QApplication::topLevelWidgets().size(), 1);
}

// Follows a refusal from the double-click to the box and on to a new SELECTFILE, then drills a
// good file to show that the program is still usable.
void tst_Handover::refusedFileEndsAtAFreshSelectFile()
{
    // Six good records put the faulty line at number 7, which the box has to name.
    QByteArray lines = questionFileBytes(numberedRecords(6)) + "no tab on this line\r\n"
                       + questionFileBytes(numberedRecords(2));
    write(QStringLiteral("broken.txt"), lines);
    write(QStringLiteral("a.txt"), Animals);
    startProgram();
    const QPointer<SelectFile> chooser = m_windows->selectFile();
    bool selectFileUnderBox = false;
    bool insideDoubleClick = false;
    bool boxOpenedInsideDoubleClick = false;
    // Runs while the box is open, the only moment at which the windows beneath it can be observed.
    // The findings go into flags and are checked once the box has closed.
    m_modal->then([&](QWidget *box) {
        selectFileUnderBox = m_windows->selectFile() && m_windows->selectFile()->isVisible()
                             && box->parentWidget() == m_windows->selectFile() && !m_windows->mainForm();
        boxOpenedInsideDoubleClick = insideDoubleClick;
        clickOk()(box);
    });

    // True only while the double-click is being delivered. A box opened from within its handler
    // would find the flag set.
    insideDoubleClick = true;
    doubleClickOnly(QStringLiteral("broken.txt"));
    insideDoubleClick = false;

    QTRY_COMPARE(m_modal->boxes.size(), 1);
    const ModalDriver::Box box = m_modal->boxes.first();
    QCOMPARE(box.className, QStringLiteral("QMessageBox"));
    QVERIFY2(box.text.contains(QStringLiteral("broken.txt")), qPrintable(box.text));
    QVERIFY2(box.text.contains(QStringLiteral("7")), qPrintable(box.text));
    QVERIFY(selectFileUnderBox);
    QVERIFY2(!boxOpenedInsideDoubleClick, "the box waits until the double-click has been handled");
    QCOMPARE(m_shows->mainForm, 0);
    settle();
    // The chooser from start-up must be deleted, not shown again.
    QVERIFY2(!chooser, "the refusal ends at a freshly loaded SELECTFILE");
    QVERIFY(m_windows->selectFile());
    QCOMPARE(m_noWindowLeft->count(), 0);

    doubleClick(QStringLiteral("a.txt"));
    expectDrillAtQ1(3, QStringLiteral("dog"));
}

void tst_Handover::refusalKeepsTheDrillIntact_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes"); // gone.txt is never written

    QTest::addRow("missing file") << "gone.txt" << QByteArray();
    QTest::addRow("line without Tab") << "notab.txt" << QByteArray("a\tb\r\nno tab here\r\n");
    QTest::addRow("no records") << "empty.txt" << QByteArray("");
}

void tst_Handover::refusalKeepsTheDrillIntact()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    write(QStringLiteral("a.txt"), Animals);
    if (name != u"gone.txt")
        write(name, bytes);
    // Leaves a drill with a score and one question done in memory, so a refusal that resets or
    // mixes anything can be seen.
    const DrillState before = drillAnimalsThenOpen();
    // A refused file must not use up a random draw, which would change the course of the drill.
    const int draws = m_random->Draws;

    // Sends the choice directly, because gone.txt is in no listing and could not be
    // double-clicked.
    emit m_windows->selectFile()->fileChosen(QFile::encodeName(name));
    QTRY_COMPARE(m_modal->boxes.size(), 1);
    settle();
    QVERIFY(!m_windows->mainForm());
    // The one show is that of a.txt, before the command.
    QCOMPARE(m_shows->mainForm, 1);

    // The refused file left no trace; the drill in memory is whole.
    const DrillState &s = m_drill->state();
    QCOMPARE(s.TotalQ, before.TotalQ);
    QCOMPARE(s.Questions.toStringList(), before.Questions.toStringList());
    QCOMPARE(s.Answers.toStringList(), before.Answers.toStringList());
    QCOMPARE(s.Pass.QState, before.Pass.QState);
    QCOMPARE(s.Score, before.Score);
    QCOMPARE(s.Pass.DoneCount, before.Pass.DoneCount);
    QCOMPARE(m_random->Draws, draws);
    // Trying to open the missing file must not have created it.
    QVERIFY(!QFile::exists(QDir(m_dir->path()).filePath(QStringLiteral("gone.txt"))));
}

void tst_Handover::badInput_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Fixture>("make");
    QTest::addColumn<bool>("listed");
    // Gone between the listing and the double-click.
    QTest::addColumn<bool>("removedAfterListing");
    // A drill on `total` records whose first question is `first`, or, with
    // total 0, a refusal whose box says `reason`.
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("reason");

    // Fills a row for a refusal: total 0 and no first question. badInput() takes total as its
    // switch, so a drill row needs a total above 0.
    auto refused = [](const char *row, const QString &name, const Fixture &make, bool listed,
                      const QString &reason, bool removedAfterListing = false) {
        QTest::addRow("%s", row) << name << make << listed << removedAfterListing << 0 << QString() << reason;
    };
    auto drill = [](const char *row, const QString &name, const QByteArray &bytes, int total,
                    const QString &first) {
        QTest::addRow("%s", row) << name << holding(bytes) << true << false << total << first << QString();
    };
    const auto numbered = [](int count) { return questionFileBytes(numberedRecords(count)); };
    const QString japanese = QStringLiteral("犬\tいぬ\r\n猫\tねこ\r\n");
    // One character over the limit; longestFieldsShowWhole() covers the limit itself.
    const QByteArray tooLong(drillfile::MaxFieldLength + 1, 'x');

    refused("0-byte file", "empty.txt", holding(""), true, expected::NoRecords);
    // Blank lines are skipped and not taken for lines without a Tab, so what remains is a file
    // without records.
    refused("only CR LF lines", "blank.txt", holding("\r\n\r\n\r\n"), true, expected::NoRecords);
    refused("only LF lines", "blank.txt", holding("\n\n\n"), true, expected::NoRecords);
    refused("no Tab at line 7", "notab.txt", holding(numbered(6) + "no tab on this line\r\n" + numbered(2)),
            true, expected::noTab(7));
    refused("invalid Shift-JIS at line 5", "badsjis.txt",
            holding(numbered(4) + "q5\x81\x7f\ta5\r\n" + numbered(2)), true,
            expected::badByte(5, "Shift-JIS"));
    drill("Shift-JIS", "sjis.txt", "\x8c\xa2\t\x82\xa2\x82\xca\r\nq2\ta2\r\n", 2, QStringLiteral("犬"));
    drill("UTF-8 with BOM", "bom.txt", "\xEF\xBB\xBF" + japanese.toUtf8(), 2, QStringLiteral("犬"));
    drill("UTF-8 without BOM", "utf8.txt", QStringLiteral("犬\tいぬ\n猫\tねこ\n").toUtf8(), 2,
          QStringLiteral("犬"));
    // Together with the next row this fixes the limit from both sides: 32767 records are drilled,
    // 32768 refused.
    drill("32767 records", "many.txt", numbered(32767), 32767, QStringLiteral("q1"));
    refused("32768 records", "toomany.txt", holding(numbered(32768)), true, expected::tooManyRecords(32768));
    drill("UTF-16 LE with BOM", "notepad.txt", utf16Bytes(japanese, QSysInfo::LittleEndian), 2,
          QStringLiteral("犬"));
    drill("UTF-16 BE with BOM", "utf16be.txt", utf16Bytes(japanese, QSysInfo::BigEndian), 2,
          QStringLiteral("犬"));
    refused("UTF-16 without BOM", "nobom.txt",
            holding(utf16Bytes(QStringLiteral("dog\tinu\r\n"), QSysInfo::LittleEndian, false)), true,
            expected::nulCharacter(1));
    refused("UTF-8 with a stray byte at line 3", "stray.txt",
            holding(QStringLiteral("日本\tにほん\n東京\tとうきょう\n").toUtf8() + "\xFF"
                    + QStringLiteral("学校\tがっこう\n先生\tせんせい\n").toUtf8()),
            true, expected::badByte(3, "UTF-8"));
    // "book hon" has a blank where the Tab belongs. The last line is checked although no line end
    // closes it.
    refused("last line without Tab or line end", "lastline.txt", holding("apple\tringo\nbook hon"), true,
            expected::noTab(2));
    refused("question too long at line 4", "longq.txt", holding(numbered(3) + tooLong + "\ta\r\n"), true,
            expected::questionTooLong(4));
    refused("answer too long at line 2", "longa.txt", holding(numbered(1) + "q\t" + tooLong + "\r\n"), true,
            expected::answerTooLong(2));
    refused("65 MiB file", "huge.txt", sparseFile(65 * 1024 * 1024), true, expected::FileTooLarge);
    // Not listed because it is a folder, so the name is handed over directly, as for the next two
    // rows.
    refused(
        "directory named x.txt", "x.txt", [](const QString &path) { return QDir().mkdir(path); }, false,
        expected::NotRegularFile);
    refused(
        "FIFO named y.txt", "y.txt",
        [](const QString &path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }, false,
        expected::NotRegularFile);
    // The link points to a name that does not exist, so the expected reason is the missing target
    // and not the kind of entry.
    refused(
        "dangling symbolic link", "link.txt",
        [](const QString &path) { return QFile::link(path + QStringLiteral(".missing"), path); }, false,
        expected::FileNotFound);
    // The last argument has the file removed between the listing and the double-click.
    refused("deleted after it was listed", "gone.txt", holding(Animals), true, expected::FileNotFound, true);
    drill("blanks, Japanese and a leading dash", QStringLiteral("-my 単語 list.txt"), Animals, 3,
          QStringLiteral("dog"));
}

// Common course of the rows: make the entry, start, choose it, then expect a drill or a refusal.
// After a refusal the good file is drilled to show that the program goes on.
void tst_Handover::badInput()
{
    QFETCH(QString, name);
    QFETCH(Fixture, make);
    QFETCH(bool, listed);
    QFETCH(bool, removedAfterListing);
    QFETCH(int, total);
    QFETCH(QString, first);
    QFETCH(QString, reason);

    const QDir dir(m_dir->path());
    const QString path = dir.filePath(name);
    write(QStringLiteral("good.txt"), Animals);
    QVERIFY(make(path));

    startProgram();
    const QPointer<SelectFile> chooser = m_windows->selectFile();
    QVERIFY(chooser);
    // this-> is needed because the fetched column of the same name hides the method.
    QCOMPARE(this->listed().count(name), listed ? 1 : 0);
    if (removedAfterListing)
        QVERIFY(QFile::remove(path));
    // Taken after the fixture is complete and before the choice, so the comparison at the end
    // shows whether loading or refusing changed the folder.
    const auto before = folderSnapshot(dir.path());

    if (listed)
        doubleClick(name);
    else
        emit chooser->fileChosen(QFile::encodeName(name)); // nothing to double-click: hand over by name
    // Needed for the choice sent by signal, which has not waited for the load as doubleClick()
    // does.
    QTRY_VERIFY(!m_windows->loadingFile());

    if (total > 0) {
        expectDrillAtQ1(total, first);
        settle();
        QCOMPARE(m_modal->boxes.size(), 0);
    } else {
        QTRY_COMPARE(m_modal->boxes.size(), 1);
        QCOMPARE(normalisedBreaks(m_modal->boxes.first().text),
                 expected::shownInBox(expected::refusal(name, reason)));

        settle();
        QVERIFY(!m_windows->mainForm());
        // The refusal ends at a new SELECTFILE, so the one from start-up must have been deleted.
        QVERIFY(!chooser);
        QVERIFY(m_windows->selectFile());
        QVERIFY(m_windows->selectFile()->isVisible());
        QCOMPARE(m_noWindowLeft->count(), 0);
        QCOMPARE(m_shows->mainForm, 0);

        // Still usable.
        doubleClick(QStringLiteral("good.txt"));
        expectDrillAtQ1(3, QStringLiteral("dog"));
    }
    QCOMPARE(folderSnapshot(dir.path()), before);
}

void tst_Handover::longestFieldsShowWhole_data()
{
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("reply");

    const int longest = drillfile::MaxFieldLength;
    QString words;
    // Adds whole words until the limit is reached or passed, then cuts off the excess of at most
    // four characters.
    while (words.size() < longest)
        words += QStringLiteral("word ");
    words.truncate(longest);
    QTest::addRow("letters without blanks") << QString(longest, u'q') << QString(longest, u'a');
    QTest::addRow("words with blanks") << words << words.toUpper();
    // Each of these characters is one UTF-16 unit, as size() counts, but three bytes in UTF-8. The
    // row therefore tells a limit in characters from one in bytes.
    QTest::addRow("Japanese") << QString(longest, QChar(0x554F)) << QString(longest, QChar(0x3042));
}

void tst_Handover::longestFieldsShowWhole()
{
    QFETCH(QString, question);
    QFETCH(QString, reply);
    // Shares its name with the namespace of expected texts. Before "::" the compiler considers
    // only namespaces, types and the like, so expected::TryNext still means the namespace.
    const QString &expected = reply;
    // Guards the rows themselves: a shorter text would pass without touching the limit.
    QCOMPARE(question.size(), drillfile::MaxFieldLength);
    QCOMPARE(expected.size(), drillfile::MaxFieldLength);

    write(QStringLiteral("long.txt"), (question + u'\t' + expected + QStringLiteral("\r\n")).toUtf8());
    startProgram();
    doubleClick(QStringLiteral("long.txt"));
    expectDrillAtQ1(1, question);

    // NORMAL reveals the whole answer after a wrong one.
    auto *text1 = control<QPlainTextEdit>("Text1");
    auto *text2 = control<QLineEdit>("Text2");
    answer(QStringLiteral("x"));
    // The remark on the wrong answer appears at once and the answer takes its place a little
    // later, so only the second check waits.
    QCOMPARE(text1->toPlainText(), expected::WrongShowAnswer);
    QTRY_COMPARE(text1->toPlainText(), expected);

    // The answer box takes the whole answer; the drill takes it as right.
    QGuiApplication::clipboard()->setText(expected);
    text2->setFocus();
    QTest::keyClick(text2, Qt::Key_A, Qt::ControlModifier); // over the wrong answer
    QTest::keyClick(text2, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(text2->text(), expected);
    QTest::keyClick(text2, Qt::Key_Return);
    QCOMPARE(text1->toPlainText(), expected::TryNext);
}

void tst_Handover::outOfMemoryKeepsTheLastDrill()
{
    // AddressSanitizer reserves a huge address range for itself, which such a limit cannot coexist
    // with.
    if (!VELKARO_ADDRESS_LIMIT_WORKS)
        QSKIP("an address-space limit means nothing under AddressSanitizer");
    write(QStringLiteral("a.txt"), Animals);
    // A record takes 3000 + 1 + 3000 + 2 = 6003 bytes. The division rounds down, so the file stays
    // within the size limit and can fail only for lack of memory.
    const QByteArray record = QByteArray(3000, 'q') + '\t' + QByteArray(3000, 'a') + "\r\n";
    write(QStringLiteral("large.txt"), record.repeated(int(drillfile::MaxFileBytes / record.size())));
    // The first drill is loaded before the limit applies, so there is something that could be
    // lost.
    const DrillState before = drillAnimalsThenOpen();

    {
        // The block bounds the limit's lifetime, so that it does not reach into cleanup().
        const AddressSpaceLimit limit(100 * 1024 * 1024);
        QVERIFY(limit.active());
        doubleClick(QStringLiteral("large.txt"));
        QTRY_COMPARE(m_modal->boxes.size(), 1);
        QCOMPARE(normalisedBreaks(m_modal->boxes.first().text),
                 expected::shownInBox(expected::refusal("large.txt", expected::OutOfMemory)));
        settle();
        QVERIFY(!m_windows->mainForm());
        QVERIFY(m_windows->selectFile() && m_windows->selectFile()->isVisible());
        QCOMPARE(m_noWindowLeft->count(), 0);

        // The drill in memory is the one from before.
        QCOMPARE(m_drill->state().TotalQ, before.TotalQ);
        // Compares the complete texts, since a load that fails halfway could leave the count right
        // and the contents mixed.
        QCOMPARE(m_drill->state().Questions, before.Questions);
        QCOMPARE(m_drill->state().Answers, before.Answers);
        QCOMPARE(m_drill->state().Score, before.Score);

        // And the program goes on, still short of memory.
        doubleClick(QStringLiteral("a.txt"));
        expectDrillAtQ1(3, QStringLiteral("dog"));
    }
}

// Loads the slowest file while a probe runs in the window's thread and measures the longest time
// between two of its ticks. The same probe notes what the window shows during the load.
void tst_Handover::largeFileLoadsWhileTheWindowAnswers()
{
    writeSlowFile(QStringLiteral("large.txt"));
    startProgram();
    SelectFile *select = m_windows->selectFile();
    auto *progress = select->findChild<QProgressBar *>(QStringLiteral("LoadProgress"));
    QVERIFY(progress);
    QVERIFY(!progress->isVisible());

    // Set by the probe and judged after the load: a check that fails inside the callback would
    // only leave the callback.
    bool announced = false;
    bool insideFile1 = false;
    bool mainFormWhileLoading = false;
    QString spoken;
    // Only the gaps that end while the file loads: the hand-over after it is
    // the window's own work.
    const GapProbe probe([&] {
        // false tells the probe to leave this gap out.
        if (!m_windows->loadingFile())
            return false;
        // Once true it stays true, so a MAINFORM that came and went during the load is still
        // reported.
        mainFormWhileLoading = mainFormWhileLoading || m_windows->mainForm() || m_shows->mainForm > 0;
        if (progress->isVisible() && select->cursor().shape() == Qt::BusyCursor) {
            announced = true;
            // The bar must be a child of the list's viewport and lie wholly within it, since a bar
            // partly outside would be cut off.
            insideFile1 = progress->parentWidget() == fileList()->viewport()
                          && fileList()->viewport()->rect().contains(progress->geometry());
            // As a screen reader is told: a progress bar with its name and what it loads.
            if (QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(progress);
                bar && bar->role() == QAccessible::ProgressBar && bar->valueInterface())
                spoken = bar->text(QAccessible::Name) + u'|' + bar->text(QAccessible::Description);
        }
        return true;
    });
    doubleClickOnly(QStringLiteral("large.txt"));
    // The double-click has returned with the load still going on, so the reading does not happen
    // inside the event handler.
    QVERIFY(m_windows->loadingFile());
    QCOMPARE(m_shows->mainForm, 0);
    QTRY_VERIFY_WITH_TIMEOUT(!m_windows->loadingFile(), 60000);

    // A load on the window's own thread would show here as one long gap.
    QVERIFY2(probe.longestGapMs() < 200, qPrintable(QStringLiteral("%1 ms").arg(probe.longestGapMs())));
    // With too few ticks during the load the longest gap would say little.
    QVERIFY(probe.ticks() > 5);
    QVERIFY2(announced, "a busy cursor and the bar inside File1 while the file loads");
    QVERIFY2(spoken.startsWith(QStringLiteral("Loading the question file|"))
                 && spoken.contains(QStringLiteral("large.txt")),
             qPrintable(spoken));
    QVERIFY(insideFile1);
    QVERIFY2(!mainFormWhileLoading, "MAINFORM is loaded only with the file read");
    expectDrillAtQ1(1, QStringLiteral("q"));
    QCOMPARE(m_drill->state().DrillFileName, QByteArray("large.txt"));
}

// Tries a second choice by mouse and by keyboard while the first file loads. Neither may replace
// the file, start another load or open a box.
void tst_Handover::choiceDuringALoadIsIgnored()
{
    writeSlowFile(QStringLiteral("large.txt"));
    write(QStringLiteral("a.txt"), Animals);
    startProgram();
    doubleClickOnly(QStringLiteral("large.txt"));
    QVERIFY(m_windows->loadingFile());

    doubleClickOnly(QStringLiteral("a.txt"));
    QTest::keyClick(fileList(), Qt::Key_Return);
    // The name is set when the choice is made, not when the load is done, so an accepted second
    // choice would show here at once.
    QCOMPARE(m_drill->state().DrillFileName, QByteArray("large.txt"));
    QTRY_VERIFY_WITH_TIMEOUT(!m_windows->loadingFile(), 60000);

    expectDrillAtQ1(1, QStringLiteral("q"));
    QCOMPARE(m_drill->state().DrillFileName, QByteArray("large.txt"));
    settle();
    // One hand-over only: a choice kept for later would show MAINFORM again.
    QCOMPARE(m_shows->mainForm, 1);
    QVERIFY(!m_windows->selectFile());
    QCOMPARE(m_modal->boxes.size(), 0);
}

void tst_Handover::closingDuringALoadEndsTheProgram_data()
{
    QTest::addColumn<bool>("byFrame"); // else the program quits with its windows
    QTest::addRow("SELECTFILE closed by its frame") << true;
    QTest::addRow("the program quits") << false;
}

// Ends the program in the middle of a load in two ways: the window closes, or the manager is
// destroyed. The worker runs on in both and must find nobody to deliver to.
void tst_Handover::closingDuringALoadEndsTheProgram()
{
    QFETCH(bool, byFrame);
    writeSlowFile(QStringLiteral("large.txt"));
    startProgram();
    doubleClickOnly(QStringLiteral("large.txt"));
    QVERIFY(m_windows->loadingFile());
    // Makes sure there is a worker to leave behind; otherwise the rest would prove nothing.
    QVERIFY(ui::workersRunning() > 0);

    if (byFrame) {
        QVERIFY(m_windows->selectFile()->close());
        // The manager gives up the load at once, although the worker has not finished.
        QVERIFY(!m_windows->loadingFile());
        QTRY_COMPARE(m_noWindowLeft->count(), 1);
    } else {
        // The spy goes before the manager it watches, in the same order as in cleanup().
        m_noWindowLeft.reset();
        m_windows.reset();
    }
    // Nothing waited for the worker; once it is done, nothing comes of it.
    QVERIFY(ui::workersRunning() > 0);
    // Waits for the worker's own end, so that a late result would arrive within this test and be
    // noticed below.
    QTRY_COMPARE_WITH_TIMEOUT(ui::workersRunning(), 0, 60000);
    settle();
    QCOMPARE(m_shows->mainForm, 0);
    // In the second row the manager no longer exists, so only the count of shows and the list of
    // top-level widgets can be checked.
    if (m_windows) {
        QVERIFY(!m_windows->mainForm());
        QVERIFY(!m_windows->selectFile());
        QCOMPARE(m_noWindowLeft->count(), 1);
    }
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

// Creates a QApplication, which the widgets of these tests need.
QTEST_MAIN(tst_Handover)
#include "tst_handover.moc"
