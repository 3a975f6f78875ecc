// SELECTFILE on its own: what it lists, when it reads the folder again, what
// a double-click, Return, a drop or the file dialog reports, and how it looks.

#include "drillfile/shownname.h"
#include "tests/support/asnobody.h"
#include "tests/support/bytefolder.h"
#include "tests/support/expectedtexts.h"
#include "tests/support/filedrop.h"
#include "tests/support/folderlisting.h"
#include "tests/support/gapprobe.h"
#include "tests/support/heldkey.h"
#include "tests/support/modaldriver.h"
#include "tests/support/userinput.h"
#include "ui/common/fonts.h"
#include "ui/common/keyrepeats.h"
#include "ui/common/twips.h"
#include "ui/select/selectfile.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QListView>
#include <QMenuBar>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Fixture entries: "name" a regular file, "name/" a folder, "name|" a FIFO,
// "name>target" a symbolic link.
void makeEntry(const QString &folder, const QString &entry)
{
    const QDir dir(folder);
    if (entry.endsWith(u'/')) {
        // The marker is cut off first: "sub/" makes a folder called "sub". The parent must exist
        // already, as mkdir creates one level.
        QVERIFY(dir.mkdir(entry.chopped(1)));
    } else if (entry.endsWith(u'|')) {
        const QByteArray path = QFile::encodeName(dir.filePath(entry.chopped(1)));
        QCOMPARE(::mkfifo(path.constData(), 0600), 0);
    } else if (const qsizetype arrow = entry.indexOf(u'>'); arrow >= 0) {
        // For "f.txt>missing.txt" the arrow is at 5, so the link f.txt points to missing.txt. The
        // target is stored as written and is resolved from the link's own folder; it need not
        // exist, which is how a dangling link is made.
        QVERIFY(QFile::link(entry.mid(arrow + 1), dir.filePath(entry.left(arrow))));
    } else {
        QFile file(dir.filePath(entry));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("dog\tinu\r\n");
    }
}

// Waits until the folder has been read before counting, so a half-filled list is never counted. If
// the wait fails, the result is -1, which no expected count equals.
int entryCount(const QListView *list)
{
    if (!waitForListing(list))
        return -1;
    return list->model()->rowCount();
}

QModelIndex entry(const QListView *list, int row)
{
    return list->model()->index(row, 0);
}

// Collects the names as shown, top to bottom. The row count comes from entryCount, so the first
// pass of the loop waits for the reading to finish.
QStringList listed(const QListView *list)
{
    QStringList names;
    for (int row = 0; row < entryCount(list); ++row)
        names.append(entry(list, row).data().toString());
    return names;
}

// Finds an entry by its shown name, compared exactly. All matches are asked for (-1), and the
// index is returned when there is a single one; no match, or two names shown alike, gives an
// invalid index.
QModelIndex entryNamed(const QListView *list, const QString &name)
{
    if (!waitForListing(list))
        return {};
    const QModelIndexList found =
        list->model()->match(entry(list, 0), Qt::DisplayRole, name, -1, Qt::MatchExactly);
    return found.size() == 1 ? found.first() : QModelIndex();
}

} // namespace

// Tests SelectFile as a window of its own, without an application behind it. A test first fills a
// folder, then shows the window on it, then sends mouse, key or drag events. Results are read from
// the model of File1, from the two explanatory labels, or from spies on the window's signals. The
// order matters because the list is a snapshot: what is added after the window has read the folder
// stays unseen until it is told to read again. Folders whose names are not valid text are made
// with ByteFolder and passed on as bytes.
class tst_SelectFile : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void listsQuestionFiles_data();
    void listsQuestionFiles();
    void readsTheFolderAgain_data();
    void readsTheFolderAgain();
    void promptShowsTheFolderAndThatItReadsAgain();
    void heldF5ReadsTheFolderOnce();
    void readingAgainKeepsTheHighlight_data();
    void readingAgainKeepsTheHighlight();
    void emptyFolderSaysWhereFilesGo_data();
    void emptyFolderSaysWhereFilesGo();
    void clickElsewhereDoesNotReadTheFolder();
    void doubleClickReportsTheBareName_data();
    void doubleClickReportsTheBareName();
    void doubleClickReportsTheListedBytes_data();
    void doubleClickReportsTheListedBytes();
    void folderThatCannotBeListedIsExplained_data();
    void folderThatCannotBeListedIsExplained();
    void returnChoosesTheHighlightedEntry_data();
    void returnChoosesTheHighlightedEntry();
    void otherKeysAndSingleClicksOnlyMoveTheHighlight();
    void returnOnAnEmptyListChoosesNothing();
    void arrowKeysMoveTheHighlight();
    void closingReportsClosed();
    void windowDesign();
    void colours();
    void accessibleNamesAndDescriptions();
    void dropReportsOneFileOrFolder_data();
    void dropReportsOneFileOrFolder();
    void dragIsLookedAtAsItEnters();
    void showFolderListsAnotherFolder();
    void fileDialogReportsAFileOrAFolder_data();
    void fileDialogReportsAFileOrAFolder();
    void fileDialogOpensOnceAtATime();
    void hugeFolderListsEveryName();

private:
    void showWindow();
    void showWindowOn(const QByteArray &folder);
    void readAgain(const QString &how);

    // Declared before the window, so that the window is destroyed first and never outlives the
    // folder it lists.
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<SelectFile> m_window;
    // This and m_file1 point to children of m_window and own nothing. They are valid from
    // showWindowOn until the window is reset.
    QLabel *m_label1 = nullptr;
    QListView *m_file1 = nullptr;
};

// Creates a fresh folder for each test but no window yet, since the test must fill the folder
// before the window reads it.
void tst_SelectFile::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    m_window.reset();
    m_label1 = nullptr;
    m_file1 = nullptr;
}

void tst_SelectFile::cleanup()
{
    // The window goes before its folder. With it gone, a top-level widget that remains is one the
    // test or the window left behind, and the check below fails.
    m_window.reset();
    m_folder.reset();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_SelectFile::showWindow()
{
    showWindowOn(QFile::encodeName(m_folder->path()));
}

// Opens the window on the given folder and returns once the first reading has finished. The folder
// is passed as bytes, because its name need not be valid in any text encoding.
void tst_SelectFile::showWindowOn(const QByteArray &folder)
{
    m_window = std::make_unique<SelectFile>(folder);
    // The children are found by object name, so renaming them in the window breaks the tests here.
    m_label1 = m_window->findChild<QLabel *>(QStringLiteral("Label1"));
    m_file1 = m_window->findChild<QListView *>(QStringLiteral("File1"));
    QVERIFY(m_label1);
    QVERIFY(m_file1);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // The reading can still be under way after the window is on the screen, so exposure alone is
    // not enough for a test to look at the list.
    QVERIFY(waitForListing(m_window.get()));
}

void tst_SelectFile::listsQuestionFiles_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("expected");

    // "txt" and "xtxt" end in the right letters but have no dot before them, and "a.txt.bak" has
    // the dot but not at the end.
    QTest::addRow("txt in any letter case, not other names")
        << QStringList{"a.txt", "B.TXT", "c.doc", "notes.TxT", "a.txt.bak", "txt", "xtxt"}
        << QStringList{"a.txt", "B.TXT", "notes.TxT"};
    // Plain byte order would put C.txt before a2.txt. Regardless of case, A.txt still precedes
    // a2.txt, because the dot sorts before the digit 2.
    QTest::addRow("sorted by name regardless of case") << QStringList{"b.txt", "C.txt", "A.txt", "a2.txt"}
                                                       << QStringList{"A.txt", "a2.txt", "b.txt", "C.txt"};
    // The folder, the FIFO and the link all have names ending in .txt, so it is their kind that
    // keeps them out.
    QTest::addRow("no folders, FIFOs or dangling links")
        << QStringList{"a.txt", "B.TXT", "c.doc", "d.txt/", "e.txt|", "f.txt>missing.txt"}
        << QStringList{"a.txt", "B.TXT"};
    // Links are judged by what they lead to: g.txt reaches a regular file and is listed, h.txt
    // reaches a folder and is not.
    QTest::addRow("a link to a regular file is a file")
        << QStringList{"a.txt", "g.txt>a.txt", "h.txt>sub", "sub/"} << QStringList{"a.txt", "g.txt"};
    QTest::addRow("names with blanks and Japanese")
        << QStringList{"-my 単語 list.txt", "英単語.TXT"} << QStringList{"-my 単語 list.txt", "英単語.TXT"};
    QTest::addRow("empty folder") << QStringList{} << QStringList{};
    // The blank-looking characters are shown as their code, so the six names can be told apart.
    // The plain name comes first, as a dot sorts before a backslash, and the others follow in the
    // order of their codes.
    QTest::addRow("names that would look alike")
        << QStringList{"apple.txt",       "apple\u3164.txt", "apple\u2000.txt",
                       "apple\u00A0.txt", "apple\u2800.txt", "apple\uFE0F.txt"}
        << QStringList{"apple.txt",        "apple\\u00A0.txt", "apple\\u2000.txt",
                       "apple\\u2800.txt", "apple\\u3164.txt", "apple\\uFE0F.txt"};
}

void tst_SelectFile::listsQuestionFiles()
{
    QFETCH(QStringList, entries);
    QFETCH(QStringList, expected);
    for (const QString &entry : entries) {
        // A failed check inside makeEntry ends makeEntry alone, so the loop has to ask whether the
        // test has failed and stop.
        makeEntry(m_folder->path(), entry);
        if (QTest::currentTestFailed())
            return;
    }
    showWindow();
    QCOMPARE(listed(m_file1), expected);
}

// Makes the window read its folder again in the way the row names. It does not wait for the
// result; listed() and entryCount() do that.
void tst_SelectFile::readAgain(const QString &how)
{
    if (how == u"click on Label1") {
        QTest::mouseClick(m_label1, Qt::LeftButton);
    } else if (how == u"F5") {
        // Key events go to the focus widget, which is there only once the window is active.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        // A press right after the release of the same key, with no server
        // time, is a repeat; no hand presses F5 again quicker than this.
        QTest::qWait(2 * ui::KeyRepeats::RepeatGapMs);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
    } else {
        // An unknown word fails the test, so a misspelt row cannot pass by doing nothing.
        QFAIL(qPrintable(how));
    }
}

void tst_SelectFile::readsTheFolderAgain_data()
{
    QTest::addColumn<QString>("how");
    QTest::addRow("click on Label1") << QStringLiteral("click on Label1");
    QTest::addRow("F5") << QStringLiteral("F5");
}

void tst_SelectFile::readsTheFolderAgain()
{
    QFETCH(QString, how);
    makeEntry(m_folder->path(), QStringLiteral("a.txt"));
    makeEntry(m_folder->path(), QStringLiteral("gone.txt"));
    showWindow();
    QCOMPARE(listed(m_file1), (QStringList{"a.txt", "gone.txt"}));

    const QDir dir(m_folder->path());
    // One file is added and one removed, so the second reading has to replace the old list. Merely
    // adding to it would keep gone.txt.
    QVERIFY(QFile::copy(dir.filePath("a.txt"), dir.filePath("copied.txt")));
    QVERIFY(QFile::remove(dir.filePath("gone.txt")));
    // The list shows the folder as it was when it was last read.
    QCOMPARE(listed(m_file1), (QStringList{"a.txt", "gone.txt"}));

    readAgain(how);
    QCOMPARE(listed(m_file1), (QStringList{"a.txt", "copied.txt"}));
}

void tst_SelectFile::promptShowsTheFolderAndThatItReadsAgain()
{
    // A folder name that is not UTF-8 and has a blank-looking letter.
    const ByteFolder base;
    QVERIFY(base.isValid());
    const QByteArray folder = base.path() + B("/\x82\xa0\xe3\x85\xa4 \xff");
    QCOMPARE(::mkdir(folder.constData(), 0755), 0);
    showWindowOn(folder);
    // The tool tip is compared with displayName first and then with the spelled-out ending, so a
    // change in displayName itself is noticed too.
    QCOMPARE(m_label1->toolTip(), drillfile::displayName(folder));
    QVERIFY2(m_label1->toolTip().endsWith(QStringLiteral("/\\x82\\xA0\\u3164 \\xFF")),
             qPrintable(m_label1->toolTip()));
    QCOMPARE(m_label1->cursor().shape(), Qt::PointingHandCursor);
    // The list keeps the ordinary cursor: a click there only moves the highlight.
    QCOMPARE(m_file1->viewport()->cursor().shape(), Qt::ArrowCursor);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(m_label1);
    QVERIFY(accessible);
    QVERIFY(accessible->text(QAccessible::Description).contains(QStringLiteral("F5")));
    // The local folder is removed as this function returns, before cleanup() runs, so the window
    // has to go now.
    m_window.reset();
}

void tst_SelectFile::heldF5ReadsTheFolderOnce()
{
    // Opened on an empty folder, so that a.txt in the list proves the press itself did a reading.
    showWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QTRY_COMPARE(QApplication::focusWidget(), m_file1);
    makeEntry(m_folder->path(), QStringLiteral("a.txt"));
    HeldKey held(m_file1, Qt::Key_F5);
    held.press();
    // This also waits for that reading to end. Otherwise b.txt, made next, could be picked up by
    // the first press and look like the work of a repeat.
    QCOMPARE(listed(m_file1), QStringList{"a.txt"});
    // The keyboard's repeats read nothing more: what is listed stays as it is.
    makeEntry(m_folder->path(), QStringLiteral("b.txt"));
    held.repeats(3);
    held.release();
    QCOMPARE(listed(m_file1), QStringList{"a.txt"});
}

void tst_SelectFile::readingAgainKeepsTheHighlight_data()
{
    QTest::addColumn<QStringList>("before");  // in the folder as the window opens
    QTest::addColumn<int>("downs");           // arrow presses before the folder changes
    QTest::addColumn<QStringList>("added");   // copied in, then F5
    QTest::addColumn<QStringList>("removed"); // deleted, then F5
    QTest::addColumn<QString>("chosen");      // what Return chooses then

    // With b and c, one Down highlights c.txt at row 1. Adding a.txt moves it to row 2, so keeping
    // the row number instead of the name would choose b.txt.
    QTest::addRow("the highlighted name stays highlighted")
        << QStringList{"b.txt", "c.txt"} << 1 << QStringList{"a.txt"} << QStringList{} << "c.txt";
    // The highlighted c.txt is deleted, so the highlight falls back to the first entry, b.txt, and
    // not to d.txt, which now has the old row.
    QTest::addRow("the highlighted name gone: the first entry")
        << QStringList{"b.txt", "c.txt"} << 1 << QStringList{"d.txt"} << QStringList{"c.txt"} << "b.txt";
    // The files are made in the order z, y, so choosing y.txt shows that the first entry of the
    // sorted list counts.
    QTest::addRow("the first file in a folder that was empty")
        << QStringList{} << 0 << QStringList{"z.txt", "y.txt"} << QStringList{} << "y.txt";
}

void tst_SelectFile::readingAgainKeepsTheHighlight()
{
    QFETCH(QStringList, before);
    QFETCH(int, downs);
    QFETCH(QStringList, added);
    QFETCH(QStringList, removed);
    QFETCH(QString, chosen);

    for (const QString &entry : before)
        makeEntry(m_folder->path(), entry);
    showWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QTRY_COMPARE(QApplication::focusWidget(), m_file1);
    for (int i = 0; i < downs; ++i)
        QTest::keyClick(m_file1, Qt::Key_Down);
    for (const QString &entry : added)
        makeEntry(m_folder->path(), entry);
    for (const QString &entry : removed)
        QVERIFY(QDir(m_folder->path()).remove(entry));
    QTest::keyClick(m_file1, Qt::Key_F5);

    QSignalSpy chosenSpy(m_window.get(), &SelectFile::fileChosen);
    // In the row that starts empty there was no current entry before F5, so a valid one here means
    // the new list has entries.
    QVERIFY(m_file1->currentIndex().isValid());
    // Qt keeps the current entry and the selected ones apart. Return works from the highlight, so
    // both must be on the same entry after the list has been replaced.
    QVERIFY(m_file1->selectionModel()->isSelected(m_file1->currentIndex()));
    QTest::keyClick(m_file1, Qt::Key_Return);
    QCOMPARE(chosenSpy.count(), 1);
    QCOMPARE(QString::fromUtf8(chosenSpy.first().first().toByteArray()), chosen);
}

void tst_SelectFile::emptyFolderSaysWhereFilesGo_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<bool>("longName");
    QTest::addColumn<QString>("how");

    QTest::addRow("empty, read again by a click")
        << QStringList{} << false << QStringLiteral("click on Label1");
    QTest::addRow("empty, read again by F5") << QStringList{} << false << QStringLiteral("F5");
    // Each entry is left out for a reason of its own: another ending, a folder, a hidden name and
    // a dangling link. A folder with nothing to list must look just like an empty one.
    QTest::addRow("only other entries") << QStringList{"c.doc", "d.txt/", ".hidden.txt", "e.txt>missing.txt"}
                                        << false << QStringLiteral("F5");
    QTest::addRow("long folder name") << QStringList{} << true << QStringLiteral("click on Label1");
}

void tst_SelectFile::emptyFolderSaysWhereFilesGo()
{
    QFETCH(QStringList, entries);
    QFETCH(bool, longName);
    QFETCH(QString, how);

    QString folder = m_folder->path();
    if (longName) {
        // This makes twelve folders inside one another, the innermost ending in "end". Such a path
        // is too long for one line of the note, which forces the shortened form.
        folder += QStringLiteral("/問題ファイル ").repeated(12) + QStringLiteral("end");
        QVERIFY(QDir().mkpath(folder));
    }
    for (const QString &entry : entries) {
        makeEntry(folder, entry);
        if (QTest::currentTestFailed())
            return;
    }
    showWindowOn(QFile::encodeName(folder));
    // The window has two labels for an empty list: one for a folder without question files and one
    // for a folder that cannot be read. They must not appear together.
    const auto *note = m_window->findChild<QLabel *>(QStringLiteral("FolderEmpty"));
    const auto *problem = m_window->findChild<QLabel *>(QStringLiteral("FolderProblem"));
    QVERIFY(note);
    QVERIFY(problem);
    QCOMPARE(m_file1->model()->rowCount(), 0);
    QVERIFY(note->isVisible());
    QVERIFY(!problem->isVisible());

    const QStringList lines = note->text().split(u'\n');
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], expected::FolderEmpty);
    // A long path is cut in the middle, marked by the ellipsis U+2026, so its start and its end
    // both stay readable. A short path is shown whole.
    if (longName)
        QVERIFY2(lines[1].startsWith(u'/') && lines[1].contains(QChar(0x2026)) && lines[1].endsWith(u"end"),
                 qPrintable(lines[1]));
    else
        QCOMPARE(lines[1], folder);
    QCOMPARE(lines[2], expected::FolderClickToRetry);
    // The tool tip holds the whole path, which the note may have shortened.
    QCOMPARE(note->toolTip(), folder);
    // The accessibility query takes a pointer to a non-const object, hence the cast; nothing is
    // changed through it.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(const_cast<QLabel *>(note));
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Description),
             expected::folderProblem(expected::FolderEmpty, folder));
    // All of it inside the list's box.
    QVERIFY(m_file1->viewport()->rect().contains(note->geometry()));
    // The height the text needs at this width must not exceed the label's height, or lines would
    // be cut off. The next check makes sure that the folder's line does not need to wrap.
    QVERIFY(note->heightForWidth(note->width()) <= note->height());
    QVERIFY(note->fontMetrics().horizontalAdvance(lines[1]) <= note->contentsRect().width());

    // Still empty when read again; once a question file is there, it is listed instead.
    readAgain(how);
    QVERIFY(note->isVisible());
    makeEntry(folder, QStringLiteral("a.txt"));
    // The file is there but the folder has not been read again, so the note must still stand.
    QVERIFY(note->isVisible());
    readAgain(how);
    QCOMPARE(listed(m_file1), QStringList{"a.txt"});
    QVERIFY(!note->isVisible());
    // The text is emptied as well as hidden, so that nothing stale is left in the label.
    QVERIFY(note->text().isEmpty());
    m_window.reset();
}

void tst_SelectFile::clickElsewhereDoesNotReadTheFolder()
{
    makeEntry(m_folder->path(), QStringLiteral("a.txt"));
    showWindow();
    // Made after the reading, as a telltale: it would appear in the list if one of the clicks
    // below caused another reading.
    makeEntry(m_folder->path(), QStringLiteral("late.txt"));

    // The point (2, 2) is bare window background, as Label1 starts further in. The second click is
    // on the prompt, but with the button that does not count.
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseClick(m_label1, Qt::RightButton);
    QCOMPARE(listed(m_file1), QStringList{"a.txt"});
}

void tst_SelectFile::doubleClickReportsTheBareName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addRow("lower case") << QStringLiteral("a.txt");
    QTest::addRow("upper case") << QStringLiteral("B.TXT");
    QTest::addRow("blanks, Japanese, leading dash") << QStringLiteral("-my 単語 list.txt");
}

void tst_SelectFile::doubleClickReportsTheBareName()
{
    QFETCH(QString, name);
    for (const QString &entry :
         {QStringLiteral("a.txt"), QStringLiteral("B.TXT"), QStringLiteral("-my 単語 list.txt")})
        makeEntry(m_folder->path(), entry);
    showWindow();
    QSignalSpy chosen(m_window.get(), &SelectFile::fileChosen);

    // Looked up by name, so the row does not depend on how the three names are sorted.
    const QModelIndex item = entryNamed(m_file1, name);
    QVERIFY(item.isValid());
    // The click goes to the viewport, because visualRect gives its rectangle in viewport
    // coordinates.
    doubleClickAt(m_file1->viewport(), m_file1->visualRect(item).center());

    QCOMPARE(chosen.count(), 1);
    // The name alone is reported, without the folder, in the bytes it has on disk.
    QCOMPARE(chosen.first().first().toByteArray(), name.toUtf8());
}

void tst_SelectFile::doubleClickReportsTheListedBytes_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QByteArray>("name");

    // Sorted by what is shown; names shown alike, by their bytes.
    QTest::addRow("override") << 0 << QStringLiteral("\\u202Etxt.txt") << B("\xe2\x80\xaetxt.txt");
    QTest::addRow("invalid byte") << 1 << QStringLiteral("\\xFF.txt") << B("\xff.txt");
    QTest::addRow("line feed") << 2 << QStringLiteral("a\\nb.txt") << B("a\nb.txt");
    QTest::addRow("shift-jis of two alike") << 3 << QStringLiteral("あ.txt") << B("\x82\xa0.txt");
    QTest::addRow("utf8 of two alike") << 4 << QStringLiteral("あ.txt") << B("\xe3\x81\x82.txt");
}

void tst_SelectFile::doubleClickReportsTheListedBytes()
{
    QFETCH(int, row);
    QFETCH(QString, shown);
    QFETCH(QByteArray, name);

    const ByteFolder folder;
    QVERIFY(folder.isValid());
    for (const QByteArray &entry :
         {B("\xff.txt"), B("a\nb.txt"), B("\xe3\x81\x82.txt"), B("\x82\xa0.txt"), B("\xe2\x80\xaetxt.txt")})
        QVERIFY(makeByteEntry(folder.path(), entry));
    showWindowOn(folder.path());
    QSignalSpy chosen(m_window.get(), &SelectFile::fileChosen);

    // All five must be listed before a row number means anything.
    QCOMPARE(entryCount(m_file1), 5);
    const QModelIndex item = entry(m_file1, row);
    QCOMPARE(item.data().toString(), shown);
    doubleClickAt(m_file1->viewport(), m_file1->visualRect(item).center());
    QCOMPARE(chosen.count(), 1);
    // The bytes on disk must come back, not the shown text. For the two names that look the same,
    // nothing else tells which file was meant.
    QCOMPARE(chosen.first().first().toByteArray(), name);
    // The window must go before the local folder does, at the end of this function.
    m_window.reset();
}

void tst_SelectFile::folderThatCannotBeListedIsExplained_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("reason");

    QTest::addRow("deleted while open") << "deleted" << expected::FolderNotFound;
    QTest::addRow("no read permission") << "unreadable" << expected::FolderNoPermission;
    // The names in such a folder can be read, but the entries cannot be examined, so the list
    // stays empty for lack of permission as well.
    QTest::addRow("readable, not searchable") << "unsearchable" << expected::FolderNoPermission;
}

void tst_SelectFile::folderThatCannotBeListedIsExplained()
{
    QFETCH(QString, setup);
    QFETCH(QString, reason);

    const ByteFolder base;
    QVERIFY(base.isValid());
    // Mode 0711 lets other users pass through the base folder without listing it, so a different
    // user can still reach the folder inside.
    QCOMPARE(::chmod(base.path().constData(), 0711), 0);
    // A long folder name that is not UTF-8, as the explanation shows it.
    const QByteArray folder =
        base.path() + "/" + QByteArray("question files ").repeated(6) + B("\x82\xa0\xff");
    QCOMPARE(::mkdir(folder.constData(), 0755), 0);
    QVERIFY(makeByteEntry(folder, "a.txt"));
    auto *problem = static_cast<QLabel *>(nullptr);

    // The folder vanishes after it was listed in one case and is closed before the window opens in
    // the others. Both lead to the same explanation, so the checks below are shared.
    if (setup == u"deleted") {
        showWindowOn(folder);
        problem = m_window->findChild<QLabel *>(QStringLiteral("FolderProblem"));
        QVERIFY(problem);
        QVERIFY(!problem->isVisible());
        QCOMPARE(entryCount(m_file1), 1);
        // The file goes first, as rmdir removes only an empty folder.
        QCOMPARE(::unlink((folder + "/a.txt").constData()), 0);
        QCOMPARE(::rmdir(folder.constData()), 0);
        // Deleting the folder changes nothing in the window by itself; the click makes it read
        // again and find the folder gone.
        QTest::mouseClick(m_label1, Qt::LeftButton);
    } else {
        // For users other than the owner, 0300 grants nothing at all and 0744 grants reading
        // without searching.
        QCOMPARE(::chmod(folder.constData(), setup == u"unreadable" ? 0300 : 0744), 0);
        // Lives until the end of this block, so it covers the window's first reading. The chmod
        // and the new file further down come after it is gone.
        const AsNobody nobody;
        showWindowOn(folder);
        problem = m_window->findChild<QLabel *>(QStringLiteral("FolderProblem"));
        QVERIFY(problem);
    }

    // A count of 0 also says that the reading has ended, since one that did not would give -1.
    QCOMPARE(entryCount(m_file1), 0);
    QVERIFY(problem->isVisible());
    const QStringList lines = problem->text().split(u'\n');
    QCOMPARE(lines.size(), 3);
    QVERIFY2(lines[0].startsWith(reason), qPrintable(lines[0]));
    QVERIFY2(lines[1].startsWith(u'/') && lines[1].contains(QChar(0x2026))
                 && lines[1].endsWith(QStringLiteral("\\x82\\xA0\\xFF")),
             qPrintable(lines[1]));
    QCOMPARE(lines[2], expected::FolderClickToRetry);
    QCOMPARE(problem->toolTip(), drillfile::displayName(folder));
    // Everything it says fits inside the list's box, the long folder name too.
    const QWidget *box = m_file1->viewport();
    QVERIFY(box->rect().contains(problem->geometry()));
    QVERIFY(problem->heightForWidth(problem->width()) <= problem->height());
    QVERIFY2(problem->fontMetrics().horizontalAdvance(lines[1]) <= problem->contentsRect().width(),
             qPrintable(QStringLiteral("%1 > %2")
                            .arg(problem->fontMetrics().horizontalAdvance(lines[1]))
                            .arg(problem->contentsRect().width())));

    // Once the folder can be read again, a click on the prompt lists it.
    if (setup == u"deleted")
        QCOMPARE(::mkdir(folder.constData(), 0755), 0);
    QCOMPARE(::chmod(folder.constData(), 0755), 0);
    QVERIFY(makeByteEntry(folder, "b.txt"));
    QTest::mouseClick(m_label1, Qt::LeftButton);
    QVERIFY(!problem->isVisible());
    // The deleted folder was made anew and lost a.txt; the closed one still has it. From this line
    // on the variable hides the namespace of the same name.
    const QStringList expected = setup == u"deleted" ? QStringList{"b.txt"} : QStringList{"a.txt", "b.txt"};
    QCOMPARE(listed(m_file1), expected);
    // The window is closed before the local base folder is removed.
    m_window.reset();
}

void tst_SelectFile::returnChoosesTheHighlightedEntry_data()
{
    QTest::addColumn<int>("clickedRow"); // -1: no click, the list has the focus from the start
    QTest::addColumn<int>("downs");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("expected");

    // The three files sort as "-my 単語 list.txt" at row 0, a.txt at 1 and B.TXT at 2. With no click
    // the highlight starts at row 0, so two presses of Down lead to B.TXT.
    QTest::addRow("Return on the first entry as the window opens")
        << -1 << 0 << Qt::Key_Return << Qt::KeyboardModifiers() << QStringLiteral("-my 単語 list.txt");
    QTest::addRow("Return after the arrow keys")
        << -1 << 2 << Qt::Key_Return << Qt::KeyboardModifiers() << QStringLiteral("B.TXT");
    QTest::addRow("keypad Enter after the arrow keys")
        << -1 << 1 << Qt::Key_Enter << Qt::KeyboardModifiers(Qt::KeypadModifier) << QStringLiteral("a.txt");
    QTest::addRow("Return after a single click")
        << 2 << 0 << Qt::Key_Return << Qt::KeyboardModifiers() << QStringLiteral("B.TXT");
    // The click puts the highlight on row 0 and one Down moves it to a.txt, so the keys carry on
    // from where the mouse left off.
    QTest::addRow("keypad Enter after a click and an arrow key")
        << 0 << 1 << Qt::Key_Enter << Qt::KeyboardModifiers(Qt::KeypadModifier) << QStringLiteral("a.txt");
}

void tst_SelectFile::returnChoosesTheHighlightedEntry()
{
    QFETCH(int, clickedRow);
    QFETCH(int, downs);
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, expected);
    for (const QString &entry :
         {QStringLiteral("a.txt"), QStringLiteral("B.TXT"), QStringLiteral("-my 単語 list.txt")})
        makeEntry(m_folder->path(), entry);
    showWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QTRY_COMPARE(QApplication::focusWidget(), m_file1);
    QSignalSpy chosen(m_window.get(), &SelectFile::fileChosen);

    if (clickedRow >= 0) {
        const QRect clicked = m_file1->visualRect(entry(m_file1, clickedRow));
        QTest::mouseClick(m_file1->viewport(), Qt::LeftButton, {}, clicked.center());
    }
    for (int i = 0; i < downs; ++i)
        QTest::keyClick(m_file1, Qt::Key_Down);
    // Neither the click nor the arrows may choose; the one report must come from the key that
    // follows.
    QCOMPARE(chosen.count(), 0);
    QTest::keyClick(m_file1, key, modifiers);

    QCOMPARE(chosen.count(), 1);
    QCOMPARE(QString::fromUtf8(chosen.first().first().toByteArray()), expected);

    // Held on, the key repeats; the repeats choose nothing more.
    HeldKey held(m_file1, key, modifiers);
    // The repeats follow the press just sent, as if that key had been kept down.
    held.repeats(4);
    held.release();
    QCOMPARE(chosen.count(), 1);
}

void tst_SelectFile::otherKeysAndSingleClicksOnlyMoveTheHighlight()
{
    makeEntry(m_folder->path(), QStringLiteral("a.txt"));
    makeEntry(m_folder->path(), QStringLiteral("b.txt"));
    showWindow();
    QSignalSpy chosen(m_window.get(), &SelectFile::fileChosen);

    const QRect first = m_file1->visualRect(entry(m_file1, 0));
    QTest::mouseClick(m_file1->viewport(), Qt::LeftButton, {}, first.center());
    QCOMPARE(m_file1->currentIndex().row(), 0);
    // Tab may take the focus away, but the keys after it are sent straight to the list and so do
    // not depend on the focus.
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_F2, Qt::Key_Escape, Qt::Key_Tab})
        QTest::keyClick(m_file1, key);
    QTest::keyClick(m_file1, Qt::Key_Down);
    QCOMPARE(m_file1->currentIndex().row(), 1);
    // Only a fresh press chooses: a Return still held from an earlier window
    // repeats into this one.
    for (const ServerTime time : {ServerTime::Kept, ServerTime::Lost})
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter})
            HeldKey(m_file1, key, {}, time).repeats(2);
    // Below the last entry there is nothing to choose.
    const QPoint belowEntries(first.center().x(), m_file1->viewport()->height() - 2);
    // Makes sure that the point lies below both entries. On an entry, the double-click would
    // rightly choose it and the test would fail for the wrong reason.
    QVERIFY(!m_file1->indexAt(belowEntries).isValid());
    doubleClickAt(m_file1->viewport(), belowEntries);
    // A click on the prompt reads the folder again, and a double one must still not choose
    // anything.
    doubleClickAt(m_label1, m_label1->rect().center());

    QCOMPARE(chosen.count(), 0);
}

void tst_SelectFile::returnOnAnEmptyListChoosesNothing()
{
    showWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QSignalSpy chosen(m_window.get(), &SelectFile::fileChosen);
    QTest::keyClick(m_file1, Qt::Key_Return);
    // Keypad Enter is a key code of its own and carries the keypad modifier, so it is tried
    // separately from Return.
    QTest::keyClick(m_file1, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(chosen.count(), 0);
    QVERIFY(m_window->isVisible());
}

void tst_SelectFile::arrowKeysMoveTheHighlight()
{
    for (const QString &entry : {QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt")})
        makeEntry(m_folder->path(), entry);
    showWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QTRY_COMPARE(QApplication::focusWidget(), m_file1);

    // Sets the start explicitly, so the result does not rest on where the highlight is when the
    // window opens: from a.txt two Downs reach c.txt, and one Up goes back to b.txt.
    m_file1->setCurrentIndex(entry(m_file1, 0));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(m_file1->currentIndex().data().toString(), QStringLiteral("c.txt"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QCOMPARE(m_file1->currentIndex().data().toString(), QStringLiteral("b.txt"));
}

void tst_SelectFile::closingReportsClosed()
{
    showWindow();
    QSignalSpy closed(m_window.get(), &SelectFile::closed);
    // close() gives true when the window accepted the close event, so the signal must not come
    // from a refused close.
    QVERIFY(m_window->close());
    QCOMPARE(closed.count(), 1);
    QVERIFY(!m_window->isVisible());
}

void tst_SelectFile::windowDesign()
{
    showWindow();
    const SelectFile *w = m_window.get();
    QCOMPARE(w->objectName(), QStringLiteral("SELECTFILE"));
    QCOMPARE(w->windowTitle(), expected::SelectCaption);
    QVERIFY(w->isWindow());
    QVERIFY(!w->findChild<QMenuBar *>());
    // Qt sets this attribute when a widget is given an icon of its own, so the window must not
    // have set one.
    QVERIFY(!w->testAttribute(Qt::WA_SetWindowIcon));

    // The outer rectangle includes the frame (offscreen draws a thin one).
    const QRect outer = ui::twipsToPixels(QRect(4050, 2730, 3795, 2040), w);
    QCOMPARE(w->frameGeometry(), outer);
    QVERIFY(outer.contains(w->geometry()));
    QCOMPARE(m_label1->geometry(), ui::twipsToPixels(QRect(120, 120, 3495, 375), w));
    QCOMPARE(m_file1->geometry(), ui::twipsToPixels(QRect(120, 720, 3495, 1110), w));
    // The fixed numbers check the conversion itself, which the comparisons above use on their
    // expected side. They hold at 96 dots per inch alone, hence the condition.
    if (w->logicalDpiX() == 96) {
        QCOMPARE(w->frameGeometry(), QRect(270, 182, 253, 136));
        QCOMPARE(m_label1->geometry(), QRect(8, 8, 233, 25));
        QCOMPARE(m_file1->geometry(), QRect(8, 48, 233, 74));
    }

    QCOMPARE(m_label1->text(), expected::SelectHeading);
    // The mask removes the vertical part of the alignment, which is not under test here.
    QCOMPARE(m_label1->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QCOMPARE(m_label1->font(), ui::namedFont(QStringLiteral("Times New Roman"), 13.5));
    // The half point needs pointSizeF, as pointSize would give a whole number.
    QCOMPARE(m_label1->font().pointSizeF(), 13.5);
    QCOMPARE(m_file1->font(), QApplication::font(m_file1));

    // Label1 takes no focus, so File1 is first in the tab order.
    QCOMPARE(m_label1->focusPolicy(), Qt::NoFocus);
    QVERIFY(m_file1->focusPolicy() & Qt::TabFocus);
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QTRY_COMPARE(QApplication::focusWidget(), m_file1);
}

void tst_SelectFile::colours()
{
    makeEntry(m_folder->path(), QStringLiteral("a.txt"));
    showWindow();
    const QImage picture = m_window->grab().toImage();
    const qreal ratio = picture.devicePixelRatio();
    // Turns a point in window coordinates into a pixel of the picture. At a ratio of 2 the point
    // (2, 2) is read at pixel (4, 4).
    auto at = [&](QPoint p) { return picture.pixelColor((QPointF(p) * ratio).toPoint()); };

    QCOMPARE(at(QPoint(2, 2)), QColor(Qt::black));
    const QRect label = m_label1->geometry();
    QCOMPARE(at(label.topLeft() + QPoint(1, 1)), QColor(Qt::black));
    int white = 0;
    // bottom() and right() of a QRect are the last row and column inside it, so both loops include
    // them.
    for (int y = label.top(); y <= label.bottom(); ++y)
        for (int x = label.left(); x <= label.right(); ++x)
            white += at(QPoint(x, y)) == QColor(Qt::white);
    // Smoothed edges of letters are not pure white, so the test asks for more than 20 white pixels
    // and not for an exact number.
    QVERIFY2(white > 20, "the prompt is drawn in white");

    // File1 keeps the platform's colours, not the window's black.
    const QPoint listCorner =
        m_file1->mapTo(m_window.get(), m_file1->viewport()->geometry().bottomRight() - QPoint(2, 2));
    QCOMPARE(at(listCorner), m_file1->palette().color(QPalette::Base));
    // If the platform's base colour were black, the comparison above could not tell it from the
    // window's colour.
    QVERIFY(m_file1->palette().color(QPalette::Base) != QColor(Qt::black));
}

void tst_SelectFile::accessibleNamesAndDescriptions()
{
    showWindow();
    // The casts give both controls one type, which the list in braces needs.
    for (QWidget *control : {static_cast<QWidget *>(m_label1), static_cast<QWidget *>(m_file1)}) {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(control);
        QVERIFY(accessible);
        QVERIFY2(!accessible->text(QAccessible::Name).isEmpty(), qPrintable(control->objectName()));
        QVERIFY2(!accessible->text(QAccessible::Description).isEmpty(), qPrintable(control->objectName()));
    }
    // The list names its keys to the way elsewhere, to the eye on hovering.
    QCOMPARE(QAccessible::queryAccessibleInterface(m_file1)->text(QAccessible::Description),
             expected::FileListDescription);
    QCOMPARE(m_file1->toolTip(), expected::FileListToolTip);
    // The window names the folder it lists, whichever that is.
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(m_window.get());
    QCOMPARE(window->text(QAccessible::Description),
             expected::selectDescription(QDir::toNativeSeparators(m_folder->path())));
    const ByteFolder other;
    QVERIFY(other.isValid());
    const QByteArray unnamed = other.path() + B("/\x82\xa0 \xff");
    QVERIFY(makeByteEntry(other.path(), B("\x82\xa0 \xff/")));
    // The same window now lists another folder, and its description must follow at once: it is
    // read without waiting for the listing.
    m_window->showFolder(unnamed);
    QCOMPARE(window->text(QAccessible::Description),
             expected::selectDescription(drillfile::displayName(unnamed)));
}

void tst_SelectFile::dropReportsOneFileOrFolder_data()
{
    // urls: "@" stands for the fixture folder, percent-encoded; report: what
    // the window reports ("" for nothing, the drop ignored), with the folder
    // and the name relative to the fixture folder.
    QTest::addColumn<QByteArrayList>("urls");
    QTest::addColumn<QString>("target");
    QTest::addColumn<Qt::DropActions>("offered");
    QTest::addColumn<QString>("report");
    QTest::addColumn<QByteArray>("folder");
    QTest::addColumn<QByteArray>("fileName");
    QTest::addColumn<Qt::DropAction>("action");

    const Qt::DropActions all = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    const QString file = QStringLiteral("file");
    const QString folder = QStringLiteral("folder");
    const QString none;
    const QString list = QStringLiteral("File1");
    QTest::addRow("file on the list") << QByteArrayList{"file://@/a.txt"} << list << all << file
                                      << QByteArray() << QByteArray("a.txt") << Qt::CopyAction;
    QTest::addRow("file on the prompt") << QByteArrayList{"file://@/a.txt"} << QStringLiteral("Label1") << all
                                        << file << QByteArray() << QByteArray("a.txt") << Qt::CopyAction;
    QTest::addRow("file in a subfolder") << QByteArrayList{"file://@/sub/b.txt"} << list << all << file
                                         << QByteArray("/sub") << QByteArray("b.txt") << Qt::CopyAction;
    // The percent codes stand for single bytes that form no valid UTF-8, so the name must travel
    // from the URL to the report without passing through text.
    QTest::addRow("file named in no encoding")
        << QByteArrayList{"file://@/%82%A0%FF.txt"} << list << all << file << QByteArray()
        << B("\x82\xa0\xff.txt") << Qt::CopyAction;
    // The fixture path begins with a slash, so after the replacement the host is "localhost" and
    // the rest is the local path.
    QTest::addRow("file on localhost") << QByteArrayList{"file://localhost@/a.txt"} << list << all << file
                                       << QByteArray() << QByteArray("a.txt") << Qt::CopyAction;
    // Copy is taken when it is offered. Here it is not, and the window falls back to link, never
    // to move.
    QTest::addRow("link offered, no copy")
        << QByteArrayList{"file://@/a.txt"} << list << (Qt::MoveAction | Qt::LinkAction) << file
        << QByteArray() << QByteArray("a.txt") << Qt::LinkAction;
    QTest::addRow("folder") << QByteArrayList{"file://@/sub"} << list << all << folder << QByteArray("/sub")
                            << QByteArray() << Qt::CopyAction;
    QTest::addRow("folder named in no encoding")
        << QByteArrayList{"file://@/%82%A0%20%FF/"} << list << all << folder << B("/\x82\xa0 \xff")
        << QByteArray() << Qt::CopyAction;
    // Taking a move would tell the source that it may remove its file, so such a drag is refused.
    QTest::addRow("move only") << QByteArrayList{"file://@/a.txt"} << list << Qt::DropActions(Qt::MoveAction)
                               << none << QByteArray() << QByteArray() << Qt::IgnoreAction;
    QTest::addRow("two files") << QByteArrayList{"file://@/a.txt", "file://@/sub/b.txt"} << list << all
                               << none << QByteArray() << QByteArray() << Qt::IgnoreAction;
    QTest::addRow("file on another host") << QByteArrayList{"file://elsewhere@/a.txt"} << list << all << none
                                          << QByteArray() << QByteArray() << Qt::IgnoreAction;
    QTest::addRow("web address") << QByteArrayList{"https://example.org/a.txt"} << list << all << none
                                 << QByteArray() << QByteArray() << Qt::IgnoreAction;
    QTest::addRow("missing file") << QByteArrayList{"file://@/gone.txt"} << list << all << none
                                  << QByteArray() << QByteArray() << Qt::IgnoreAction;
    QTest::addRow("FIFO") << QByteArrayList{"file://@/pipe.txt"} << list << all << none << QByteArray()
                          << QByteArray() << Qt::IgnoreAction;
    // Cut at the NUL, the name would be a.txt, which exists. The row makes sure that it is refused
    // and not shortened.
    QTest::addRow("NUL in the name") << QByteArrayList{"file://@/a.txt%00.png"} << list << all << none
                                     << QByteArray() << QByteArray() << Qt::IgnoreAction;
    QTest::addRow("text, no file") << QByteArrayList() << list << all << none << QByteArray() << QByteArray()
                                   << Qt::IgnoreAction;
}

void tst_SelectFile::dropReportsOneFileOrFolder()
{
    QFETCH(QByteArrayList, urls);
    QFETCH(QString, target);
    QFETCH(Qt::DropActions, offered);
    QFETCH(QString, report);
    QFETCH(QByteArray, folder);
    QFETCH(QByteArray, fileName);
    QFETCH(Qt::DropAction, action);

    const ByteFolder files;
    QVERIFY(files.isValid());
    for (const QByteArray &entry :
         {B("a.txt"), B("sub/"), B("sub/b.txt"), B("\x82\xa0\xff.txt"), B("\x82\xa0 \xff/")})
        QVERIFY(makeByteEntry(files.path(), entry));
    QCOMPARE(::mkfifo((files.path() + "/pipe.txt").constData(), 0600), 0);
    // The slashes are kept out of the encoding, so the folder remains a path inside the URL.
    // Percent codes already in the row are left as they are.
    for (QByteArray &url : urls)
        url.replace('@', files.path().toPercentEncoding("/"));
    std::unique_ptr<QMimeData> data = uriList(urls);
    if (urls.isEmpty()) {
        data = std::make_unique<QMimeData>();
        // The text looks like a file's URL but is offered as plain text, and the window must not
        // read it as a file.
        data->setText(QStringLiteral("file://") + QFile::decodeName(files.path()) + QStringLiteral("/a.txt"));
    }
    showWindow();
    QSignalSpy fileDropped(m_window.get(), &SelectFile::otherFileChosen);
    QSignalSpy folderDropped(m_window.get(), &SelectFile::otherFolderChosen);
    const QStringList before = listed(m_file1);

    const DropOutcome outcome = dropOn(m_window->findChild<QWidget *>(target), data.get(), offered);

    // A drag the window cannot use is turned down as it enters, so the user sees that before
    // letting go.
    QCOMPARE(outcome.entered, !report.isEmpty());
    QCOMPARE(outcome.dropped, !report.isEmpty());
    QCOMPARE(outcome.action, action);
    // Reported once the drop has ended.
    QCOMPARE(fileDropped.count() + folderDropped.count(), 0);
    // Gives the reports that were put off until after the drop a chance to arrive. In the rows
    // that expect none, it gives a wrong one the same chance.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(fileDropped.count(), report == u"file" ? 1 : 0);
    QCOMPARE(folderDropped.count(), report == u"folder" ? 1 : 0);
    if (report == u"file") {
        // The row's folder is the part below the fixture folder, empty for a file directly in it,
        // so the sum is the full path.
        QCOMPARE(fileDropped.first().at(0).toByteArray(), files.path() + folder);
        QCOMPARE(fileDropped.first().at(1).toByteArray(), fileName);
    } else if (report == u"folder") {
        QCOMPARE(folderDropped.first().at(0).toByteArray(), files.path() + folder);
    }
    // The window itself lists what it listed; the application decides.
    QCOMPARE(listed(m_file1), before);
}

void tst_SelectFile::dragIsLookedAtAsItEnters()
{
    // The folder goes while the drag is under way: the moves still take what
    // the drag named as it entered, and the drop, looking afresh, finds nothing.
    const ByteFolder files;
    QVERIFY(files.isValid());
    QVERIFY(makeByteEntry(files.path(), B("sub/")));
    const std::unique_ptr<QMimeData> data = filesDragged({files.path() + "/sub"});
    showWindow();
    QSignalSpy folderDropped(m_window.get(), &SelectFile::otherFolderChosen);

    // The callback removes the folder between the entering and the moves. It is empty, so rmdir is
    // enough.
    const DragSteps steps =
        dragAcross(m_file1, data.get(), [&] { QCOMPARE(::rmdir((files.path() + "/sub").constData()), 0); });

    QVERIFY(steps.entered);
    QVERIFY(steps.movesTaken);
    QVERIFY(!steps.dropped);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(folderDropped.count(), 0);
}

void tst_SelectFile::showFolderListsAnotherFolder()
{
    makeEntry(m_folder->path(), QStringLiteral("a.txt"));
    QTemporaryDir other;
    QVERIFY(other.isValid());
    makeEntry(other.path(), QStringLiteral("other.txt"));
    showWindow();
    QCOMPARE(listed(m_file1), QStringList{QStringLiteral("a.txt")});

    m_window->showFolder(QFile::encodeName(other.path()));
    QCOMPARE(listed(m_file1), QStringList{QStringLiteral("other.txt")});

    makeEntry(other.path(), QStringLiteral("later.txt"));
    // The click must read the folder set by showFolder and not the one the window was opened on;
    // later.txt, made after the first listing, proves that it was read anew.
    QTest::mouseClick(m_label1, Qt::LeftButton);
    QCOMPARE(listed(m_file1), (QStringList{QStringLiteral("later.txt"), QStringLiteral("other.txt")}));
}

void tst_SelectFile::fileDialogReportsAFileOrAFolder_data()
{
    // folderKey: Ctrl+Shift+O rather than Ctrl+O; typed: the path the user
    // names in the dialog, under the fixture folder (empty: the dialog is
    // cancelled); report as in the drop's rows.
    QTest::addColumn<bool>("folderKey");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("report");
    QTest::addColumn<QByteArray>("folder");
    QTest::addColumn<QByteArray>("fileName");

    const QString file = QStringLiteral("file");
    const QString folder = QStringLiteral("folder");
    const QString none;
    QTest::addRow("question file") << false << QStringLiteral("/other/b.txt") << file << B("/other")
                                   << B("b.txt");
    QTest::addRow("question file in capitals")
        << false << QStringLiteral("/other/C.TXT") << file << B("/other") << B("C.TXT");
    QTest::addRow("file of another kind")
        << false << QStringLiteral("/other/notes.csv") << file << B("/other") << B("notes.csv");
    // The link's own name is reported, not b.txt, to which it leads.
    QTest::addRow("file through a link")
        << false << QStringLiteral("/other/link.txt") << file << B("/other") << B("link.txt");
    QTest::addRow("file dialog cancelled") << false << QString() << none << QByteArray() << QByteArray();
    // Naming a folder in the file dialog chooses no file, so nothing is reported and the dialog
    // stays open.
    QTest::addRow("folder named in the file dialog")
        << false << QStringLiteral("/other") << none << QByteArray() << QByteArray();
    QTest::addRow("folder") << true << QStringLiteral("/other") << folder << B("/other") << QByteArray();
    QTest::addRow("folder with a blank")
        << true << QStringLiteral("/other/sub folder") << folder << B("/other/sub folder") << QByteArray();
    // Listed, and explained there, by the application.
    QTest::addRow("folder without permission")
        << true << QStringLiteral("/other/closed") << folder << B("/other/closed") << QByteArray();
    QTest::addRow("folder dialog cancelled") << true << QString() << none << QByteArray() << QByteArray();
}

void tst_SelectFile::fileDialogReportsAFileOrAFolder()
{
    QFETCH(bool, folderKey);
    QFETCH(QString, typed);
    QFETCH(QString, report);
    QFETCH(QByteArray, folder);
    QFETCH(QByteArray, fileName);

    // A folder must come before what is inside it, because makeEntry creates one level at a time.
    // The link's target is relative and so means other/b.txt.
    for (const QString &entry : {QStringLiteral("a.txt"), QStringLiteral("other/"),
                                 QStringLiteral("other/b.txt"), QStringLiteral("other/C.TXT"),
                                 QStringLiteral("other/notes.csv"), QStringLiteral("other/sub folder/"),
                                 QStringLiteral("other/link.txt>b.txt"), QStringLiteral("other/closed/")})
        makeEntry(m_folder->path(), entry);
    const QString closed = m_folder->filePath(QStringLiteral("other/closed"));
    QVERIFY(QFile::setPermissions(closed, {}));
    // So that the fixture folder can be removed, also by a user who is not root.
    const auto reopen = qScopeGuard(
        [closed] { QFile::setPermissions(closed, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); });
    showWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QSignalSpy fileChosen(m_window.get(), &SelectFile::otherFileChosen);
    QSignalSpy folderChosen(m_window.get(), &SelectFile::otherFolderChosen);
    const QStringList before = listed(m_file1);

    // What the dialog was as it opened.
    struct Seen {
        QString title;
        // This and the two flags below start with the opposite of what is expected, so a step that
        // never saw a file dialog fails the checks.
        QFileDialog::FileMode mode = QFileDialog::AnyFile;
        QString directory;
        QStringList filters;
        bool ownDialogForced = true;
        bool windowModal = false;
        QWidget *parent = nullptr;
    } seen;
    const QString path = m_folder->path();
    ModalDriver driver({[&seen, typed, path](QWidget *box) {
        auto *dialog = qobject_cast<QFileDialog *>(box);
        if (!dialog)
            return;
        // The values are assigned by position, so their order must match the fields of the struct.
        seen = {dialog->windowTitle(),
                dialog->fileMode(),
                dialog->directory().path(),
                dialog->nameFilters(),
                dialog->testOption(QFileDialog::DontUseNativeDialog),
                dialog->windowModality() == Qt::WindowModal,
                dialog->parentWidget()};
        // With nothing typed the dialog is left as it is, and the driver counts it as left open.
        if (!typed.isEmpty())
            chooseInFileDialog(path + typed)(box);
    }});
    QTest::keyClick(m_file1, Qt::Key_O,
                    folderKey ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
    // The dialog opens without holding up the key that asked for it, so its step has to be waited
    // for.
    QTRY_COMPARE(driver.stepsRun(), 1);
    QCOMPARE(driver.boxes.first().className, QStringLiteral("QFileDialog"));
    QCOMPARE(seen.title, folderKey ? expected::OpenFolderTitle : expected::OpenFileTitle);
    QCOMPARE(seen.mode, folderKey ? QFileDialog::Directory : QFileDialog::ExistingFile);
    // Where the user is, in the desktop's own dialog, over this window only.
    QCOMPARE(seen.directory, path);
    // The option would force Qt's own dialog; unset, the desktop's dialog may be used.
    QVERIFY(!seen.ownDialogForced);
    QVERIFY(seen.windowModal);
    QCOMPARE(seen.parent, m_window.get());
    if (!folderKey)
        QCOMPARE(seen.filters.size(), 2); // question files, then every file
    // A choice closes the dialog; what chooses nothing leaves it open until
    // the user cancels it.
    QCOMPARE(driver.leftOpen(), report.isEmpty() ? 1 : 0);
    // findChild also finds hidden children, so this waits until the dialog is really gone and not
    // just closed.
    QTRY_VERIFY(!m_window->findChild<QFileDialog *>());

    QCoreApplication::processEvents();
    QCOMPARE(fileChosen.count(), report == u"file" ? 1 : 0);
    QCOMPARE(folderChosen.count(), report == u"folder" ? 1 : 0);
    const QByteArray root = QFile::encodeName(path);
    if (report == u"file") {
        QCOMPARE(fileChosen.first().at(0).toByteArray(), root + folder);
        QCOMPARE(fileChosen.first().at(1).toByteArray(), fileName);
    } else if (report == u"folder") {
        QCOMPARE(folderChosen.first().at(0).toByteArray(), root + folder);
    }
    // The window itself lists what it listed; the application decides.
    QCOMPARE(listed(m_file1), before);
    // Where the window stays, the keys come back to the list.
    if (report != u"file")
        QTRY_COMPARE(QApplication::focusWidget(), m_file1);
}

void tst_SelectFile::fileDialogOpensOnceAtATime()
{
    showWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    // Hurried keys, delivered before the dialog's window is up.
    QTest::keyClick(m_file1, Qt::Key_O, Qt::ControlModifier);
    QTest::keyClick(m_file1, Qt::Key_O, Qt::ControlModifier);
    QTest::keyClick(m_file1, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    QList<QFileDialog *> dialogs = m_window->findChildren<QFileDialog *>();
    // The search includes dialogs not yet visible, so a second one still on its way to the screen
    // would be counted.
    QCOMPARE(dialogs.size(), 1);
    // The first key decides: the later Ctrl+Shift+O does not turn the open file dialog into a
    // folder dialog.
    QCOMPARE(dialogs.first()->fileMode(), QFileDialog::ExistingFile);
    dialogs.first()->reject();
    QTRY_VERIFY(m_window->findChildren<QFileDialog *>().isEmpty());
    // Closed, it opens again.
    QTest::keyClick(m_file1, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    dialogs = m_window->findChildren<QFileDialog *>();
    QCOMPARE(dialogs.size(), 1);
    QCOMPARE(dialogs.first()->fileMode(), QFileDialog::Directory);
    dialogs.first()->reject();
    QTRY_VERIFY(m_window->findChildren<QFileDialog *>().isEmpty());
    // The keys' commands run again while a dialog is open (as on a platform
    // that kept the window answering): still the one dialog.
    const QList<QAction *> keys = m_window->actions();
    QCOMPARE(keys.size(), 2);
    // Triggering the actions directly bypasses the dialog's blocking of the window's keys, so the
    // commands themselves must refuse a second dialog. The one left open here is a child of the
    // window and goes with it.
    for (QAction *key : keys)
        key->trigger();
    keys.first()->trigger();
    QCOMPARE(m_window->findChildren<QFileDialog *>().size(), 1);
}

void tst_SelectFile::hugeFolderListsEveryName()
{
    // Made out of order, in both letter cases; shown sorted by number.
    constexpr int Count = 100000;
    // Filled by number and not in turn, hence the full size from the start. The variable hides the
    // namespace of the same name in this function.
    QStringList expected(Count);
    const QByteArray folder = QFile::encodeName(m_folder->path());
    for (int i = 0; i < Count; ++i) {
        // 7919 has no factor in common with 100000, so each number from 0 to 99999 comes up
        // exactly once, in scattered order: 0, 7919, 15838 and, at i = 13, 2947.
        const int number = int(qint64(i) * 7919 % Count);
        // For i = 1 this gives word007919.TXT and for i = 0 Word000000.txt. The zeros bring all
        // numbers to six digits, so sorting as text is sorting by number.
        const QString name = QStringLiteral("%1%2.%3")
                                 .arg(i % 3 ? QStringLiteral("word") : QStringLiteral("Word"))
                                 .arg(number, 6, 10, QLatin1Char('0'))
                                 .arg(i % 2 ? QStringLiteral("TXT") : QStringLiteral("txt"));
        // The number is also the place in the sorted list, so the expected order needs no sorting
        // of its own.
        expected[number] = name;
        const int fd = ::open((folder + '/' + QFile::encodeName(name)).constData(), O_WRONLY | O_CREAT, 0600);
        QVERIFY(fd >= 0);
        ::close(fd);
    }
    showWindow();
    QSignalSpy chosen(m_window.get(), &SelectFile::fileChosen);
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->listingFolder(), 60000);
    QCOMPARE(entryCount(m_file1), Count);
    QCOMPARE(listed(m_file1), expected);
    // Return as the window opens chooses the first entry, as in a small folder.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QCOMPARE(QApplication::focusWidget(), m_file1);
    QTest::keyClick(m_file1, Qt::Key_Return);
    QCOMPARE(chosen.count(), 1);
    // takeFirst empties the spy, so the count after the second choice is 1 again.
    QCOMPARE(chosen.takeFirst().first().toByteArray(), QFile::encodeName(expected.first()));

    // Read again while a timer on the window's thread must keep firing,
    // until the list shows the folder read.
    const GapProbe probe;
    QTest::mouseClick(m_label1, Qt::LeftButton);
    // The click must return while the reading goes on. If it waited for the end, the window would
    // stand still for that long.
    QVERIFY2(m_window->listingFolder(), "a huge folder is still being read when the click has been handled");
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->listingFolder(), 60000);
    const int ticksWhenListed = probe.ticks();
    // Waits for one more tick after the list is complete. Without it, a pause caused by putting
    // the list in place would not have ended yet and would be missing from the longest gap.
    QTRY_VERIFY(probe.ticks() > ticksWhenListed);
    QVERIFY2(probe.longestGapMs() < 200, qPrintable(QStringLiteral("%1 ms").arg(probe.longestGapMs())));
    QCOMPARE(listed(m_file1), expected);

    // Type-ahead, then Return, through the whole list.
    QTest::keyClicks(m_file1, QStringLiteral("word0999"));
    QCOMPARE(m_file1->currentIndex().data().toString(), expected[99900]);
    QTest::keyClick(m_file1, Qt::Key_Return);
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.first().first().toByteArray(), QFile::encodeName(expected[99900]));
}

QTEST_MAIN(tst_SelectFile)
#include "tst_selectfile.moc"
