// How long the window's thread is held while the largest files load and
// while a folder of 100 000 question files is listed, measured as the
// longest gap between the ticks of a 5 ms timer on that thread; and how long
// SELECTFILE takes to show 100 000 files against 100.

#include "app/applicationsetup.h"
#include "app/windowmanager.h"
#include "bench/benchsupport.h"
#include "drillfile/questionfile.h"
#include "engine/drill.h"
#include "testkit/scriptedrandom.h"
#include "ui/main/mainform.h"
#include "ui/select/selectfile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The longest gap between ticks while `busy` holds, and the gap that ends it.
class Stalls {
public:
    Stalls()
    {
        m_timer.setInterval(5);
        // No context object is given for the lambda, which captures this; the connection ends with
        // m_timer, a member, so tick() can't run on a destroyed object.
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    }
    // Runs the event loop on the calling thread until busy() turns false, then until one more tick
    // has come. A blocked thread delivers its tick late, so the gap between two ticks shows the
    // block. Neither m_during nor m_pending is cleared on entry, so each measurement needs a fresh
    // object.
    template <typename Busy>
    void watch(Busy busy)
    {
        m_clock.start();
        m_last = 0;
        m_timer.start();
        while (busy()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            m_during = std::max(m_during, m_pending);
        }
        // Only the maximum is cleared; m_last stays, so the next gap reaches back to the last tick
        // before busy() ended. With that tick at 100 ms and the next at 131 ms, after() gives 31.
        m_pending = 0;
        const qint64 end = m_ticks;
        // One call may handle other events and no tick, so this loops until the count moves.
        while (m_ticks == end)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        m_after = m_pending;
        m_timer.stop();
    }
    qint64 during() const { return m_during; }
    qint64 after() const { return m_after; }

private:
    void tick()
    {
        const qint64 now = m_clock.elapsed();
        m_pending = std::max(m_pending, now - m_last);
        m_last = now;
        ++m_ticks;
    }
    QTimer m_timer;
    QElapsedTimer m_clock;
    // m_last is in milliseconds since m_clock started; m_pending is the largest gap since it was
    // last cleared.
    qint64 m_last = 0, m_pending = 0, m_during = 0, m_after = 0, m_ticks = 0;
};

QByteArray shiftJisRecords()
{
    // あいう in code page 932; 32767 records of 950 characters.
    const QByteArray kana = "\x82\xa0\x82\xa2\x82\xa4";
    QByteArray question, answer;
    // The loop stops at 954 bytes, 159 units of six; the cut to 950 is even, so no two-byte
    // character is split. With 475 characters, a tab and 474 more, a record has 950 characters in
    // 1901 bytes with its line end.
    while (question.size() < 475 * 2)
        question += kana;
    question.truncate(475 * 2);
    answer = question.left(474 * 2);
    return (question + '\t' + answer + "\r\n").repeated(drillfile::MaxRecords);
}

QByteArray lineEnds()
{
    const QByteArray record = "q\ta\r\n";
    // Pads the single five-byte record with bare line feeds to exactly the size limit.
    return record + QByteArray(drillfile::MaxFileBytes - record.size(), '\n');
}

void loading(const char *label, const QByteArray &bytes)
{
    QTemporaryDir folder;
    {
        QFile file(folder.filePath(QStringLiteral("f.txt")));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            std::abort();
    }
    ScriptedRandom random; // the lowest open question every time
    Drill drill(random);
    WindowManager windows(drill, QFile::encodeName(folder.path()));
    windows.start();
    QElapsedTimer took;
    took.start();
    emit windows.selectFile()->fileChosen("f.txt");
    Stalls stalls;
    stalls.watch([&] { return windows.loadingFile(); });
    // Includes the wait for the tick after the load, and the emit itself, which runs before the
    // gaps are measured.
    const qint64 loadMs = took.elapsed();
    if (!windows.mainForm())
        std::abort();
    std::printf("stall while loading %s (%.1f MB): longest %lld ms (target <= 16 ms), the hand-over after it "
                "%lld ms; the load took %lld ms\n",
                label, double(bytes.size()) / 1e6, stalls.during(), stalls.after(), loadMs);
}

struct Listing {
    qint64 shownMs;
    qint64 longestStallMs;
};

Listing listing(int count)
{
    QTemporaryDir folder;
    const QByteArray path = QFile::encodeName(folder.path());
    for (int i = 0; i < count; ++i) {
        // 7919 is prime and divides neither count used, so each number below count comes up once,
        // in scattered order: for 100 files 0, 19, 38. A repeated name would reopen the same file
        // and leave fewer.
        const int fd = ::open((path + "/word" + QByteArray::number(i * 7919 % count) + ".txt").constData(),
                              O_WRONLY | O_CREAT, 0600);
        if (fd < 0)
            std::abort();
        ::close(fd);
    }
    QElapsedTimer took;
    took.start();
    SelectFile window(path);
    // The constructor runs before any tick can, so its whole time is counted as one stall.
    const qint64 constructed = took.elapsed();
    window.show();
    Stalls stalls;
    stalls.watch([&] { return window.listingFolder(); });
    return {took.elapsed(), std::max({constructed, stalls.during(), stalls.after()})};
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    setUpApplication();

    loading("one record and 64 MiB of line ends", lineEnds());
    loading("32767 Shift-JIS records of 950 characters", shiftJisRecords());
    loading("64 MiB of ASCII records with 3000-character fields", largeQuestionFile());

    listing(100); // the first listing also pays for the window's own start
    const Listing few = listing(100);
    const Listing many = listing(100000);
    // The divisor is at least 1, as a short listing could round down to 0 ms.
    std::printf("list 100 000 files: shown after %lld ms (target <= 500 ms), 100 files %lld ms, ratio %.1f; "
                "longest stall of the window's thread %lld ms (target <= 16 ms)\n",
                many.shownMs, few.shownMs, double(many.shownMs) / double(std::max<qint64>(few.shownMs, 1)),
                many.longestStallMs);
    return 0;
}
