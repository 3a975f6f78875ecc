// The worker that reads a chosen file: what it hands back is what the file
// holds, its prepare step runs off the window's thread and only for a file
// that loads, and a loader dropped during its load leaves the worker to end
// on its own.

#include "app/fileloader.h"
#include "ui/common/workers.h"

#include "tests/support/questionfiles.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

// Runs FileLoader on small files in a temporary folder, with a prepare step that records what it
// sees on the worker's thread. One test follows a load to its finished signal and takes the
// result; the other holds the worker inside the prepare step, drops the loader and watches the
// worker count fall to zero. What both threads touch is atomic.
class tst_FileLoader : public QObject {
    Q_OBJECT

private slots:
    void init();

    void handsBackTheFileAndPreparesOffTheThread_data();
    void handsBackTheFileAndPreparesOffTheThread();
    void droppedDuringItsLoadEndsOnItsOwn();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_FileLoader::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void tst_FileLoader::handsBackTheFileAndPreparesOffTheThread_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Doubles as the switch of the test: with 0 the prepare step must not have run.
    QTest::addColumn<int>("records"); // 0: refused
    QTest::addColumn<drillfile::Problem>("problem");

    QTest::addRow("three records") << questionFileBytes(numberedRecords(3)) << 3 << drillfile::Problem::None;
    QTest::addRow("refused, no Tab") << QByteArray("no tab\r\n") << 0 << drillfile::Problem::NoTab;
    QTest::addRow("refused, empty") << QByteArray() << 0 << drillfile::Problem::NoRecords;
}

void tst_FileLoader::handsBackTheFileAndPreparesOffTheThread()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, records);
    QFETCH(drillfile::Problem, problem);
    QVERIFY(writeQuestionFile(m_dir->path(), QStringLiteral("f.txt"), bytes));

    // Written by the worker and read here after finished. The start value -1 of preparedRecords
    // differs from every real count, so a step that did not run cannot pass for one that saw no
    // records.
    std::atomic<int> prepared{0};
    std::atomic<bool> preparedOnWindowThread{false};
    std::atomic<int> preparedRecords{-1};
    QThread *windowThread = QThread::currentThread();
    FileLoader loader(QFile::encodeName(m_dir->path()), "f.txt", [&](const drillfile::Loaded &file) {
        ++prepared;
        preparedOnWindowThread = QThread::currentThread() == windowThread;
        preparedRecords = file.records.count();
    });
    // Connected before start(), so that the signal cannot be missed.
    QSignalSpy finished(&loader, &FileLoader::finished);
    loader.start();
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.count(), 1);

    const drillfile::Loaded file = loader.take();
    QCOMPARE(file.problem, problem);
    // One call for a file that loads, none for a refused one.
    QCOMPARE(prepared.load(), records > 0 ? 1 : 0);
    if (records > 0) {
        QCOMPARE(file.records.count(), records);
        // Records count from 1, so index 3 of three records holds "q3".
        QCOMPARE(file.records.questions.at(records), QStringLiteral("q%1").arg(records));
        QCOMPARE(file.records.answers.at(1), QStringLiteral("a1"));
        QVERIFY(!preparedOnWindowThread);
        QCOMPARE(preparedRecords.load(), records);
    }
}

void tst_FileLoader::droppedDuringItsLoadEndsOnItsOwn()
{
    QVERIFY(writeQuestionFile(m_dir->path(), QStringLiteral("f.txt"), questionFileBytes(numberedRecords(3))));
    // Shared with the worker, which may outlive a failed check.
    const auto release = std::make_shared<std::atomic<bool>>(false);
    const auto entered = std::make_shared<std::atomic<bool>>(false);
    const auto ran = std::make_shared<std::atomic<bool>>(false);
    // Frees the worker even if a check below returns early; otherwise it would stay in its waiting
    // loop for good.
    const auto releaseOnReturn = qScopeGuard([release] { *release = true; });
    auto loader = std::make_unique<FileLoader>(QFile::encodeName(m_dir->path()), "f.txt",
                                               [entered, release, ran](const drillfile::Loaded &) {
                                                   *entered = true;
                                                   // Keeps the load unfinished until the test has
                                                   // dropped the loader.
                                                   while (!*release)
                                                       QThread::msleep(1);
                                                   *ran = true;
                                               });
    loader->start();
    // Makes sure the worker is inside the prepare step before it is counted.
    QTRY_VERIFY(*entered);
    QCOMPARE(ui::workersRunning(), 1);
    // Dropping it does not wait for the worker, which is still held.
    loader.reset();
    // Still 1: the loader is gone while its worker runs on.
    QCOMPARE(ui::workersRunning(), 1);
    *release = true;
    QTRY_COMPARE(ui::workersRunning(), 0);
    // The step ran to its end and was not cut off with the loader.
    QVERIFY(*ran);
}

QTEST_MAIN(tst_FileLoader)
#include "tst_fileloader.moc"
