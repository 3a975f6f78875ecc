// Question files opened from outside the program's folder, through the real
// hand-over: a file or folder named on the command line (main passes its
// folder as the one listed and the file to drill), files and folders
// dropped on either window, and those chosen in the file dialog of
// SELECTFILE. The folder reached is the one listed from then
// on, also after the open command.

#include "app/windowmanager.h"
#include "engine/drill.h"
#include "ui/main/mainform.h"
#include "ui/select/selectfile.h"

#include "testkit/scriptedrandom.h"
#include "tests/support/expectedtexts.h"
#include "tests/support/filedrop.h"
#include "tests/support/folderlisting.h"
#include "tests/support/modaldriver.h"
#include "tests/support/userinput.h"
#include "tests/support/windowshows.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// Three records of question, tab and answer, each ended by CR LF. The tests expect totals of 3
// here and 2 for Capitals, and the first question of each text is what expectDrill looks for, so
// adding or reordering lines changes those expectations.
const QByteArray Animals = "dog\tinu\r\ncat\tneko\r\nfish\tsakana\r\n";
const QByteArray Capitals = "Capital of France\tParis\r\nCapital of Italy\tRome\r\n";
const QByteArray Broken = "Capital of France\tParis\r\nno tab on this line\r\n";

} // namespace

// The two folders hold different file names, so a listing alone tells which folder the program is
// in: animals.txt for the program's own, broken.txt and capitals.txt for the other. Each test
// starts a WindowManager in one folder, hands over a file or folder, lets events and loading
// settle, then checks the windows, the drill state and usually the listing after the open command.
class tst_Opening : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void namedFileIsDrilledAtOnce();
    void namedRefusedFileListsItsFolder();
    void fileDroppedOnSelectFileIsChosen_data();
    void fileDroppedOnSelectFileIsChosen();
    void folderDroppedOnSelectFileIsListed();
    void fileDroppedOnMainFormStartsItsDrill_data();
    void fileDroppedOnMainFormStartsItsDrill();
    void fileDialogOpensAFileOrListsAFolder_data();
    void fileDialogOpensAFileOrListsAFolder();

private:
    void write(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes);
    void startIn(const QTemporaryDir &dir);
    void settle();
    QStringList listed() const;
    void doubleClick(const QString &name);
    template <typename T>
    T *control(const char *name) const;
    void drop(QWidget *target, const QTemporaryDir &dir, const QString &name);
    void expectDrill(const QString &firstQuestion, int total);
    void expectListAfterOpen(const QStringList &names);

    // Both folders live as long as the test object, through all tests and data rows, so init() has
    // to empty them.
    QTemporaryDir m_program; // the program's own folder
    QTemporaryDir m_other;   // a folder of the user's elsewhere
    std::unique_ptr<ScriptedRandom> m_random;
    // Built from *m_random, as m_windows is built from *m_drill. The members are declared in that
    // order so that they are destroyed in the reverse one.
    std::unique_ptr<Drill> m_drill;
    std::unique_ptr<ModalDriver> m_modal;
    std::unique_ptr<WindowShows> m_shows;
    // Null until startIn() and again after cleanup() resets it; settle() tests for that, while
    // listed(), control() and doubleClick() need it set.
    std::unique_ptr<WindowManager> m_windows;
};

// Qt Test runs this before each test function and each data row, so no row sees the drill, the
// windows or the files of the one before.
void tst_Opening::init()
{
    QVERIFY(m_program.isValid());
    QVERIFY(m_other.isValid());
    // Without this, later.txt from the dropped folder test would turn up in the listings of the
    // tests that follow.
    for (const QTemporaryDir *dir : {&m_program, &m_other})
        for (const QString &name : QDir(dir->path()).entryList(QDir::Files))
            QVERIFY(QDir(dir->path()).remove(name));
    write(m_program, QStringLiteral("animals.txt"), Animals);
    write(m_other, QStringLiteral("capitals.txt"), Capitals);
    write(m_other, QStringLiteral("broken.txt"), Broken);
    m_random = std::make_unique<ScriptedRandom>();
    m_drill = std::make_unique<Drill>(*m_random);
    m_modal = std::make_unique<ModalDriver>();
    m_shows = std::make_unique<WindowShows>();
}

// Runs after each test and row, also after a failed one. The manager goes before settle(), which
// then has no load to wait for and only runs the deletions still pending; after that no top-level
// widget may be left.
void tst_Opening::cleanup()
{
    m_shows.reset();
    m_windows.reset();
    settle();
    m_modal.reset();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

// A failed check returns from this helper only: the test is marked as failed, but its caller
// carries on. The file is opened without text translation, so the CR LF bytes reach the disk as
// given, and it is closed on return, before anything lists or loads it.
void tst_Opening::write(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    QFile file(QDir(dir.path()).filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

// Only creates the manager; the test then calls start() for the chooser or startDrilling() for a
// named file.
void tst_Opening::startIn(const QTemporaryDir &dir)
{
    m_windows = std::make_unique<WindowManager>(*m_drill, QFile::encodeName(dir.path()));
}

void tst_Opening::settle()
{
    const auto runPosted = [] {
        // Deferred deletions need the call of their own, because no event loop runs around a test
        // and the plain calls leave them pending. Handling one event can post another, hence
        // several rounds.
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    };
    runPosted();
    // A chosen file loads off the window's thread; the windows change once it is there.
    if (m_windows)
        QTRY_VERIFY(!m_windows->loadingFile());
    // The end of the load can itself post events, so they are run once more before the caller
    // looks at the windows. If the wait above times out, this is skipped.
    runPosted();
}

// Gives an empty list when there is no SELECTFILE, no list in it or no finished listing, so a
// comparison with expected names fails instead of crashing. The names keep the order of the
// model's rows, so callers must expect them in that order.
QStringList tst_Opening::listed() const
{
    QStringList names;
    SelectFile *select = m_windows->selectFile();
    const QListView *list = select ? select->findChild<QListView *>(QStringLiteral("File1")) : nullptr;
    if (list && waitForListing(list))
        for (int row = 0; row < list->model()->rowCount(); ++row)
            names.append(list->model()->index(row, 0).data().toString());
    return names;
}

void tst_Opening::doubleClick(const QString &name)
{
    QVERIFY(m_windows->selectFile());
    auto *list = m_windows->selectFile()->findChild<QListView *>(QStringLiteral("File1"));
    QVERIFY(list);
    QVERIFY(waitForListing(list));
    // A hit limit of -1 asks for all matches, so the size check below catches a name listed twice
    // as well as one that is missing.
    const QModelIndexList entries =
        list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, name, -1, Qt::MatchExactly);
    QCOMPARE(entries.size(), 1);
    doubleClickEntry(list, entries.first());
    // The chosen file loads off the window's thread; MAINFORM comes once it is there.
    QTRY_VERIFY(!m_windows->loadingFile());
}

// Looks a child up by both type and object name, and gives null if either differs or there is no
// MAINFORM. The result belongs to the form open now, so it must be fetched again after a new drill
// has started.
template <typename T>
T *tst_Opening::control(const char *name) const
{
    MainForm *form = m_windows->mainForm();
    return form ? form->findChild<T *>(QLatin1String(name)) : nullptr;
}

// An empty name drops the folder itself. The action must be a copy, since a move would tell the
// source that it may remove the user's file. As settle() runs in here, an answer to a message box
// has to be queued with m_modal before the call.
void tst_Opening::drop(QWidget *target, const QTemporaryDir &dir, const QString &name)
{
    QVERIFY(target);
    QVERIFY(QTest::qWaitForWindowExposed(target->window()));
    const QByteArray path = QFile::encodeName(name.isEmpty() ? dir.path() : QDir(dir.path()).filePath(name));
    const std::unique_ptr<QMimeData> data = filesDragged({path});
    const DropOutcome outcome = dropOn(target, data.get());
    QVERIFY(outcome.dropped);
    QCOMPARE(outcome.action, Qt::CopyAction);
    settle();
}

// Checks a drill that has just begun: question 1, nothing answered, score 0, and MAINFORM in place
// of SELECTFILE. It doesn't wait, so loading must be over when it is called.
void tst_Opening::expectDrill(const QString &firstQuestion, int total)
{
    MainForm *form = m_windows->mainForm();
    QVERIFY(form);
    QVERIFY(form->isVisible());
    QVERIFY(!m_windows->selectFile());
    QCOMPARE(m_drill->state().TotalQ, total);
    QCOMPARE(control<QPlainTextEdit>("Text1")->toPlainText(), expected::questionForm(firstQuestion, 1));
    QCOMPARE(control<QLabel>("Label7")->text(), expected::progress(0, total, "0.00"));
    QCOMPARE(m_drill->state().Score, qint64(0));
}

// Leaves the drill by the open command, so it comes last in a test. The names show which folder
// the program now regards as its own.
void tst_Opening::expectListAfterOpen(const QStringList &names)
{
    QAction *open = control<QAction>("mn_Open");
    QVERIFY(open);
    open->trigger();
    settle();
    QVERIFY(!m_windows->mainForm());
    QCOMPARE(listed(), names);
}

void tst_Opening::namedFileIsDrilledAtOnce()
{
    startIn(m_other);
    // Set up before the hand-over, so that a signal sent while the file loads, with no window open
    // yet, is counted too.
    QSignalSpy ended(m_windows.get(), &WindowManager::noWindowLeft);
    m_windows->startDrilling("capitals.txt");
    settle();

    expectDrill(QStringLiteral("Capital of France"), 2);
    QCOMPARE(m_drill->state().DrillFileName, QByteArray("capitals.txt"));
    settle();
    QCOMPARE(m_shows->mainForm, 1);
    // A named file goes straight to MAINFORM; the chooser is not shown even briefly.
    QCOMPARE(m_shows->selectFile, 0);
    // The focus widget can only be checked once the window is active.
    QVERIFY(QTest::qWaitForWindowActive(m_windows->mainForm()));
    QTRY_COMPARE(QApplication::focusWidget(), control<QLineEdit>("Text2"));
    QCOMPARE(m_modal->boxes.size(), 0);
    QCOMPARE(ended.count(), 0);

    expectListAfterOpen({QStringLiteral("broken.txt"), QStringLiteral("capitals.txt")});
}

void tst_Opening::namedRefusedFileListsItsFolder()
{
    // Queued first, because the modal box would otherwise wait for an answer while the test waits
    // for the box.
    m_modal->then(clickOk());
    startIn(m_other);
    m_windows->startDrilling("broken.txt");
    QTRY_COMPARE(m_modal->boxes.size(), 1);

    const ModalDriver::Box box = m_modal->boxes.first();
    // The expected text has its carriage returns turned into line feeds before it is compared with
    // that of the box.
    QCOMPARE(
        box.text,
        expected::refusal(QStringLiteral("broken.txt"), expected::noTab(2)).replace(QChar(13), QChar(10)));
    QCOMPARE(box.parent, m_windows->selectFile());
    settle();
    QVERIFY(!m_windows->mainForm());
    QCOMPARE(m_shows->mainForm, 0);
    QCOMPARE(listed(), (QStringList{QStringLiteral("broken.txt"), QStringLiteral("capitals.txt")}));

    // The refusal must leave the chooser usable: a good file from the same list still starts its
    // drill.
    doubleClick(QStringLiteral("capitals.txt"));
    expectDrill(QStringLiteral("Capital of France"), 2);
}

void tst_Opening::fileDroppedOnSelectFileIsChosen_data()
{
    QTest::addColumn<QString>("target");
    QTest::addRow("on the list") << QStringLiteral("File1");
    QTest::addRow("on the prompt") << QStringLiteral("Label1");
}

void tst_Opening::fileDroppedOnSelectFileIsChosen()
{
    QFETCH(QString, target);
    startIn(m_program);
    m_windows->start();
    QCOMPARE(listed(), QStringList{QStringLiteral("animals.txt")});
    // A QPointer turns null when its window is destroyed, which is how the check after the drop
    // knows that the chooser is gone and not just hidden.
    const QPointer<SelectFile> chooser = m_windows->selectFile();

    drop(chooser->findChild<QWidget *>(target), m_other, QStringLiteral("capitals.txt"));

    expectDrill(QStringLiteral("Capital of France"), 2);
    QVERIFY(!chooser);
    QCOMPARE(m_modal->boxes.size(), 0);
    expectListAfterOpen({QStringLiteral("broken.txt"), QStringLiteral("capitals.txt")});
}

void tst_Opening::folderDroppedOnSelectFileIsListed()
{
    startIn(m_program);
    m_windows->start();
    const QPointer<SelectFile> chooser = m_windows->selectFile();

    drop(chooser->findChild<QWidget *>(QStringLiteral("File1")), m_other, QString());

    // A dropped folder changes the listing within the same window, whereas a dropped file replaces
    // the window.
    QCOMPARE(m_windows->selectFile(), chooser.data());
    QCOMPARE(listed(), (QStringList{QStringLiteral("broken.txt"), QStringLiteral("capitals.txt")}));
    QVERIFY(!m_windows->mainForm());
    // Read again from the folder dropped.
    write(m_other, QStringLiteral("later.txt"), Animals);
    // later.txt was written after the listing above was taken. Had the click gone back to the
    // program's folder, animals.txt would be listed instead.
    QTest::mouseClick(chooser->findChild<QLabel *>(QStringLiteral("Label1")), Qt::LeftButton);
    QCOMPARE(listed(), (QStringList{QStringLiteral("broken.txt"), QStringLiteral("capitals.txt"),
                                    QStringLiteral("later.txt")}));

    doubleClick(QStringLiteral("capitals.txt"));
    expectDrill(QStringLiteral("Capital of France"), 2);
    expectListAfterOpen(
        {QStringLiteral("broken.txt"), QStringLiteral("capitals.txt"), QStringLiteral("later.txt")});
}

void tst_Opening::fileDroppedOnMainFormStartsItsDrill_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("target");
    QTest::addRow("on the question") << QStringLiteral("capitals.txt") << QStringLiteral("Text1");
    QTest::addRow("on the answer box") << QStringLiteral("capitals.txt") << QStringLiteral("Text2");
    QTest::addRow("refused") << QStringLiteral("broken.txt") << QStringLiteral("Text2");
}

void tst_Opening::fileDroppedOnMainFormStartsItsDrill()
{
    QFETCH(QString, name);
    QFETCH(QString, target);
    // Question 1, then extra points worth having.
    m_random->Values = {0.0, 0.9};
    startIn(m_program);
    m_windows->start();
    doubleClick(QStringLiteral("animals.txt"));
    expectDrill(QStringLiteral("dog"), 3);
    // In the middle of a pause, with the clock running.
    typeInto(control<QLineEdit>("Text2"), QStringLiteral("inu"));
    QTest::keyClick(control<QLineEdit>("Text2"), Qt::Key_Return);
    const QPointer<MainForm> oldForm = m_windows->mainForm();
    // Held by QPointer to show that the running timers are destroyed with the old form and cannot
    // fire into the next drill.
    const QPointer<QTimer> timer1 = control<QTimer>("Timer1");
    const QPointer<QTimer> timer2 = control<QTimer>("Timer2");
    QVERIFY(timer1->isActive() && timer2->isActive());
    // A score other than 0 here gives the later check for 0 its worth: the dropped file must start
    // afresh.
    QVERIFY(m_drill->state().Score != 0);
    const bool refused = name == u"broken.txt";
    if (refused)
        m_modal->then(clickOk());

    QSignalSpy ended(m_windows.get(), &WindowManager::noWindowLeft);
    drop(control<QWidget>(target.toLatin1().constData()), m_other, name);

    // No window while the dropped file loads is no reason to end.
    QCOMPARE(ended.count(), 0);
    QVERIFY(!oldForm);
    QVERIFY(!timer1 && !timer2);
    if (refused) {
        QTRY_COMPARE(m_modal->boxes.size(), 1);
        QCOMPARE(m_modal->boxes.first().parent, m_windows->selectFile());
        settle();
        QVERIFY(!m_windows->mainForm());
        QCOMPARE(listed(), (QStringList{QStringLiteral("broken.txt"), QStringLiteral("capitals.txt")}));
        // The one showing is that of the animals.txt drill; the refused file adds none.
        QCOMPARE(m_shows->mainForm, 1);
        return;
    }
    expectDrill(QStringLiteral("Capital of France"), 2);
    // These are the new form's timers, as control() looks them up again; the pause of the old
    // drill must not carry over.
    QVERIFY(!control<QTimer>("Timer1")->isActive());
    QVERIFY(!control<QTimer>("Timer2")->isActive());
    QCOMPARE(m_drill->state().KeyLock, LockState::Unlock);
    QCOMPARE(m_shows->mainForm, 2);
    // SELECTFILE was shown once, at the start, not in between.
    QCOMPARE(m_shows->selectFile, 1);
    QCOMPARE(m_modal->boxes.size(), 0);
    expectListAfterOpen({QStringLiteral("broken.txt"), QStringLiteral("capitals.txt")});
}

void tst_Opening::fileDialogOpensAFileOrListsAFolder_data()
{
    QTest::addColumn<bool>("folderKey"); // Ctrl+Shift+O rather than Ctrl+O
    QTest::addColumn<QString>("name");   // in the other folder; empty: the folder itself
    QTest::addRow("question file") << false << QStringLiteral("capitals.txt");
    QTest::addRow("refused file") << false << QStringLiteral("broken.txt");
    QTest::addRow("folder") << true << QString();
}

void tst_Opening::fileDialogOpensAFileOrListsAFolder()
{
    QFETCH(bool, folderKey);
    QFETCH(QString, name);
    startIn(m_program);
    m_windows->start();
    const QPointer<SelectFile> chooser = m_windows->selectFile();
    QVERIFY(QTest::qWaitForWindowActive(chooser));
    const bool refused = name == u"broken.txt";
    // The steps are queued in the order the dialogs appear: first the file dialog, then, for
    // broken.txt, the refusal box. Hence two steps are awaited below in that case and one
    // otherwise.
    m_modal->then(chooseInFileDialog(name.isEmpty() ? m_other.path() : m_other.filePath(name)));
    if (refused)
        m_modal->then(clickOk());

    QTest::keyClick(chooser->findChild<QListView *>(QStringLiteral("File1")), Qt::Key_O,
                    folderKey ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
    QTRY_COMPARE(m_modal->stepsRun(), refused ? 2 : 1);
    settle();

    const QStringList others{QStringLiteral("broken.txt"), QStringLiteral("capitals.txt")};
    QCOMPARE(m_modal->leftOpen(), 0);
    if (folderKey) {
        // Listed in the same window, and read again from there.
        QCOMPARE(m_windows->selectFile(), chooser.data());
        QVERIFY(!m_windows->mainForm());
        QCOMPARE(listed(), others);
        doubleClick(QStringLiteral("capitals.txt"));
    } else if (refused) {
        // Entry 0 is the file dialog, so the refusal is entry 1.
        QCOMPARE(m_modal->boxes.at(1).parent, m_windows->selectFile());
        QVERIFY(!m_windows->mainForm());
        QCOMPARE(listed(), others);
        return;
    }
    // As a double-click on it in its folder.
    expectDrill(QStringLiteral("Capital of France"), 2);
    // Holds for the folder row too, where the chooser stayed until the double-click started the
    // drill.
    QVERIFY(!chooser);
    expectListAfterOpen(others);
}

// The class is declared in this source file, so its moc output has to be included below.
QTEST_MAIN(tst_Opening)
#include "tst_opening.moc"
