// SELECTFILE on its own: what it lists, when it reads the folder again, what
// a double-click or Return reports, and how it looks.

#include "drillfile/filenames.h"
#include "tests/support/asnobody.h"
#include "tests/support/bytefolder.h"
#include "tests/support/expectedtexts.h"
#include "tests/support/heldkey.h"
#include "tests/support/userinput.h"
#include "ui/common/uicommon.h"
#include "ui/select/selectfile.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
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
        QVERIFY(dir.mkdir(entry.chopped(1)));
    } else if (entry.endsWith(u'|')) {
        const QByteArray path = QFile::encodeName(dir.filePath(entry.chopped(1)));
        QCOMPARE(::mkfifo(path.constData(), 0600), 0);
    } else if (const qsizetype arrow = entry.indexOf(u'>'); arrow >= 0) {
        QVERIFY(QFile::link(entry.mid(arrow + 1), dir.filePath(entry.left(arrow))));
    } else {
        QFile file(dir.filePath(entry));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("dog\tinu\r\n");
    }
}

QStringList listed(const QListWidget *list)
{
    QStringList names;
    for (int row = 0; row < list->count(); ++row)
        names.append(list->item(row)->text());
    return names;
}

QListWidgetItem *itemNamed(QListWidget *list, const QString &name)
{
    const QList<QListWidgetItem *> found = list->findItems(name, Qt::MatchExactly);
    return found.size() == 1 ? found.first() : nullptr;
}

} // namespace

class tst_SelectFile : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void listsQuestionFiles_data();
    void listsQuestionFiles();
    void clickOnLabel1ReadsTheFolderAgain();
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

private:
    void showWindow();
    void showWindowOn(const QByteArray &folder);

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<SelectFile> m_window;
    QLabel *m_label1 = nullptr;
    QListWidget *m_file1 = nullptr;
};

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
    m_window.reset();
    m_folder.reset();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_SelectFile::showWindow()
{
    showWindowOn(QFile::encodeName(m_folder->path()));
}

void tst_SelectFile::showWindowOn(const QByteArray &folder)
{
    m_window = std::make_unique<SelectFile>(folder);
    m_label1 = m_window->findChild<QLabel *>(QStringLiteral("Label1"));
    m_file1 = m_window->findChild<QListWidget *>(QStringLiteral("File1"));
    QVERIFY(m_label1);
    QVERIFY(m_file1);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void tst_SelectFile::listsQuestionFiles_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("expected");

    QTest::addRow("txt in any letter case, not other names")
        << QStringList{"a.txt", "B.TXT", "c.doc", "notes.TxT", "a.txt.bak", "txt", "xtxt"}
        << QStringList{"a.txt", "B.TXT", "notes.TxT"};
    QTest::addRow("sorted by name regardless of case") << QStringList{"b.txt", "C.txt", "A.txt", "a2.txt"}
                                                       << QStringList{"A.txt", "a2.txt", "b.txt", "C.txt"};
    QTest::addRow("no folders, FIFOs or dangling links")
        << QStringList{"a.txt", "B.TXT", "c.doc", "d.txt/", "e.txt|", "f.txt>missing.txt"}
        << QStringList{"a.txt", "B.TXT"};
    QTest::addRow("a link to a regular file is a file")
        << QStringList{"a.txt", "g.txt>a.txt", "h.txt>sub", "sub/"} << QStringList{"a.txt", "g.txt"};
    QTest::addRow("names with blanks and Japanese")
        << QStringList{"-my 単語 list.txt", "英単語.TXT"} << QStringList{"-my 単語 list.txt", "英単語.TXT"};
    QTest::addRow("empty folder") << QStringList{} << QStringList{};
}

void tst_SelectFile::listsQuestionFiles()
{
    QFETCH(QStringList, entries);
    QFETCH(QStringList, expected);
    for (const QString &entry : entries) {
        makeEntry(m_folder->path(), entry);
        if (QTest::currentTestFailed())
            return;
    }
    showWindow();
    QCOMPARE(listed(m_file1), expected);
}

void tst_SelectFile::clickOnLabel1ReadsTheFolderAgain()
{
    makeEntry(m_folder->path(), QStringLiteral("a.txt"));
    makeEntry(m_folder->path(), QStringLiteral("gone.txt"));
    showWindow();
    QCOMPARE(listed(m_file1), (QStringList{"a.txt", "gone.txt"}));

    const QDir dir(m_folder->path());
    QVERIFY(QFile::copy(dir.filePath("a.txt"), dir.filePath("copied.txt")));
    QVERIFY(QFile::remove(dir.filePath("gone.txt")));
    // The list shows the folder as it was when it was last read.
    QCOMPARE(listed(m_file1), (QStringList{"a.txt", "gone.txt"}));

    QTest::mouseClick(m_label1, Qt::LeftButton);
    QCOMPARE(listed(m_file1), (QStringList{"a.txt", "copied.txt"}));
}

void tst_SelectFile::clickElsewhereDoesNotReadTheFolder()
{
    makeEntry(m_folder->path(), QStringLiteral("a.txt"));
    showWindow();
    makeEntry(m_folder->path(), QStringLiteral("late.txt"));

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

    QListWidgetItem *item = itemNamed(m_file1, name);
    QVERIFY(item);
    doubleClickAt(m_file1->viewport(), m_file1->visualItemRect(item).center());

    QCOMPARE(chosen.count(), 1);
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

    QCOMPARE(m_file1->count(), 5);
    QListWidgetItem *item = m_file1->item(row);
    QCOMPARE(item->text(), shown);
    doubleClickAt(m_file1->viewport(), m_file1->visualItemRect(item).center());
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.first().first().toByteArray(), name);
    m_window.reset();
}

void tst_SelectFile::folderThatCannotBeListedIsExplained_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("reason");

    QTest::addRow("deleted while open") << "deleted" << expected::FolderNotFound;
    QTest::addRow("no read permission") << "unreadable" << expected::FolderNoPermission;
    QTest::addRow("readable, not searchable") << "unsearchable" << expected::FolderNoPermission;
}

void tst_SelectFile::folderThatCannotBeListedIsExplained()
{
    QFETCH(QString, setup);
    QFETCH(QString, reason);

    const ByteFolder base;
    QVERIFY(base.isValid());
    QCOMPARE(::chmod(base.path().constData(), 0711), 0);
    // A long folder name that is not UTF-8, as the explanation shows it.
    const QByteArray folder =
        base.path() + "/" + QByteArray("question files ").repeated(6) + B("\x82\xa0\xff");
    QCOMPARE(::mkdir(folder.constData(), 0755), 0);
    QVERIFY(makeByteEntry(folder, "a.txt"));
    auto *problem = static_cast<QLabel *>(nullptr);

    if (setup == u"deleted") {
        showWindowOn(folder);
        problem = m_window->findChild<QLabel *>(QStringLiteral("FolderProblem"));
        QVERIFY(problem);
        QVERIFY(!problem->isVisible());
        QCOMPARE(m_file1->count(), 1);
        QCOMPARE(::unlink((folder + "/a.txt").constData()), 0);
        QCOMPARE(::rmdir(folder.constData()), 0);
        QTest::mouseClick(m_label1, Qt::LeftButton);
    } else {
        QCOMPARE(::chmod(folder.constData(), setup == u"unreadable" ? 0300 : 0744), 0);
        const AsNobody nobody;
        showWindowOn(folder);
        problem = m_window->findChild<QLabel *>(QStringLiteral("FolderProblem"));
        QVERIFY(problem);
    }

    QCOMPARE(m_file1->count(), 0);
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
    const QStringList expected = setup == u"deleted" ? QStringList{"b.txt"} : QStringList{"a.txt", "b.txt"};
    QCOMPARE(listed(m_file1), expected);
    m_window.reset();
}

void tst_SelectFile::returnChoosesTheHighlightedEntry_data()
{
    QTest::addColumn<int>("clickedRow"); // -1: no click, the list has the focus from the start
    QTest::addColumn<int>("downs");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("expected");

    QTest::addRow("Return on the first entry as the window opens")
        << -1 << 0 << Qt::Key_Return << Qt::KeyboardModifiers() << QStringLiteral("-my 単語 list.txt");
    QTest::addRow("Return after the arrow keys")
        << -1 << 2 << Qt::Key_Return << Qt::KeyboardModifiers() << QStringLiteral("B.TXT");
    QTest::addRow("keypad Enter after the arrow keys")
        << -1 << 1 << Qt::Key_Enter << Qt::KeyboardModifiers(Qt::KeypadModifier) << QStringLiteral("a.txt");
    QTest::addRow("Return after a single click")
        << 2 << 0 << Qt::Key_Return << Qt::KeyboardModifiers() << QStringLiteral("B.TXT");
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
        const QRect entry = m_file1->visualItemRect(m_file1->item(clickedRow));
        QTest::mouseClick(m_file1->viewport(), Qt::LeftButton, {}, entry.center());
    }
    for (int i = 0; i < downs; ++i)
        QTest::keyClick(m_file1, Qt::Key_Down);
    QCOMPARE(chosen.count(), 0);
    QTest::keyClick(m_file1, key, modifiers);

    QCOMPARE(chosen.count(), 1);
    QCOMPARE(QString::fromUtf8(chosen.first().first().toByteArray()), expected);

    // Held on, the key repeats; the repeats choose nothing more.
    HeldKey held(m_file1, key, modifiers);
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

    const QRect first = m_file1->visualItemRect(m_file1->item(0));
    QTest::mouseClick(m_file1->viewport(), Qt::LeftButton, {}, first.center());
    QCOMPARE(m_file1->currentRow(), 0);
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_F2, Qt::Key_Escape, Qt::Key_Tab})
        QTest::keyClick(m_file1, key);
    QTest::keyClick(m_file1, Qt::Key_Down);
    QCOMPARE(m_file1->currentRow(), 1);
    // Only a fresh press chooses: a Return still held from an earlier window
    // repeats into this one.
    for (const ServerTime time : {ServerTime::Kept, ServerTime::Lost})
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter})
            HeldKey(m_file1, key, {}, time).repeats(2);
    // Below the last entry there is nothing to choose.
    const QPoint belowEntries(first.center().x(), m_file1->viewport()->height() - 2);
    QVERIFY(!m_file1->itemAt(belowEntries));
    doubleClickAt(m_file1->viewport(), belowEntries);
    doubleClickAt(m_label1, m_label1->rect().center());

    QCOMPARE(chosen.count(), 0);
}

void tst_SelectFile::returnOnAnEmptyListChoosesNothing()
{
    showWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QSignalSpy chosen(m_window.get(), &SelectFile::fileChosen);
    QTest::keyClick(m_file1, Qt::Key_Return);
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

    m_file1->setCurrentRow(0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(m_file1->currentItem()->text(), QStringLiteral("c.txt"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QCOMPARE(m_file1->currentItem()->text(), QStringLiteral("b.txt"));
}

void tst_SelectFile::closingReportsClosed()
{
    showWindow();
    QSignalSpy closed(m_window.get(), &SelectFile::closed);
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
    QVERIFY(!w->testAttribute(Qt::WA_SetWindowIcon));

    // The outer rectangle includes the frame (offscreen draws a thin one).
    const QRect outer = ui::twipsToPixels(QRect(4050, 2730, 3795, 2040), w);
    QCOMPARE(w->frameGeometry(), outer);
    QVERIFY(outer.contains(w->geometry()));
    QCOMPARE(m_label1->geometry(), ui::twipsToPixels(QRect(120, 120, 3495, 375), w));
    QCOMPARE(m_file1->geometry(), ui::twipsToPixels(QRect(120, 720, 3495, 1110), w));
    if (w->logicalDpiX() == 96) {
        QCOMPARE(w->frameGeometry(), QRect(270, 182, 253, 136));
        QCOMPARE(m_label1->geometry(), QRect(8, 8, 233, 25));
        QCOMPARE(m_file1->geometry(), QRect(8, 48, 233, 74));
    }

    QCOMPARE(m_label1->text(), expected::SelectHeading);
    QCOMPARE(m_label1->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QCOMPARE(m_label1->font(), ui::namedFont(QStringLiteral("Times New Roman"), 13.5));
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
    auto at = [&](QPoint p) { return picture.pixelColor((QPointF(p) * ratio).toPoint()); };

    QCOMPARE(at(QPoint(2, 2)), QColor(Qt::black));
    const QRect label = m_label1->geometry();
    QCOMPARE(at(label.topLeft() + QPoint(1, 1)), QColor(Qt::black));
    int white = 0;
    for (int y = label.top(); y <= label.bottom(); ++y)
        for (int x = label.left(); x <= label.right(); ++x)
            white += at(QPoint(x, y)) == QColor(Qt::white);
    QVERIFY2(white > 20, "the prompt is drawn in white");

    // File1 keeps the platform's colours, not the window's black.
    const QPoint listCorner =
        m_file1->mapTo(m_window.get(), m_file1->viewport()->geometry().bottomRight() - QPoint(2, 2));
    QCOMPARE(at(listCorner), m_file1->palette().color(QPalette::Base));
    QVERIFY(m_file1->palette().color(QPalette::Base) != QColor(Qt::black));
}

void tst_SelectFile::accessibleNamesAndDescriptions()
{
    showWindow();
    for (QWidget *control : {static_cast<QWidget *>(m_label1), static_cast<QWidget *>(m_file1)}) {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(control);
        QVERIFY(accessible);
        QVERIFY2(!accessible->text(QAccessible::Name).isEmpty(), qPrintable(control->objectName()));
        QVERIFY2(!accessible->text(QAccessible::Description).isEmpty(), qPrintable(control->objectName()));
    }
}

QTEST_MAIN(tst_SelectFile)
#include "tst_selectfile.moc"
