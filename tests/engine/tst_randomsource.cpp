// The random source the program runs with, and the drill's guard against a
// source that strays outside [0, 1): both through a real Drill.

#include "tests/engine/enginetestsupport.h"

#include <QSet>
#include <QTest>

#include <cmath>
#include <limits>

// Samples ClockSeededRandom directly for range, spread and difference between two instances, then
// lets it drive a Drill through most of a long pass to see which extra points turn up. The
// stray-value test instead has the rig's own source return one bad number for every draw while a
// short pass is played to its end.
class TestRandomSource : public QObject {
    Q_OBJECT

private slots:
    void init();

    void clockSeededDrawsInUnitInterval();
    void twoClockSeededSourcesDiffer();
    void everyExtraPointsValueReachable();
    void strayDrawsStayInRange_data();
    void strayDrawsStayInRange();

private:
    std::unique_ptr<DrillRig> rig;
};

void TestRandomSource::init()
{
    // Runs before each test function and each data row, so no score or draw count carries over.
    rig = std::make_unique<DrillRig>();
    QVERIFY(rig->folder.isValid());
}

void TestRandomSource::clockSeededDrawsInUnitInterval()
{
    ClockSeededRandom random;
    double lowest = 1.0, highest = 0.0, sum = 0.0;
    const int draws = 200000;
    for (int i = 0; i < draws; ++i) {
        const double u = random.draw();
        QVERIFY2(u >= 0.0 && u < 1.0, qPrintable(QString::number(u, 'g', 17)));
        lowest = std::min(lowest, u);
        highest = std::max(highest, u);
        sum += u;
    }
    // Spread over the whole interval, not stuck in a corner of it.
    QVERIFY2(lowest < 0.001, qPrintable(QString::number(lowest)));
    QVERIFY2(highest > 0.999, qPrintable(QString::number(highest)));
    // The mean of 200000 uniform draws has a standard deviation near 0.0006, so 0.01 leaves wide
    // room for chance.
    QVERIFY2(std::abs(sum / draws - 0.5) < 0.01, qPrintable(QString::number(sum / draws)));
}

void TestRandomSource::twoClockSeededSourcesDiffer()
{
    ClockSeededRandom first, second;
    QList<double> a, b;
    for (int i = 0; i < 4; ++i) {
        a.append(first.draw());
        b.append(second.draw());
    }
    QVERIFY(a != b);
}

void TestRandomSource::everyExtraPointsValueReachable()
{
    ClockSeededRandom random;
    rig->drill = std::make_unique<Drill>(random);
    rig->drill->attach(rig->view);
    const int total = 400;
    QCOMPARE(rig->loadFile(QStringLiteral("q.txt"), numberedRecords(total)), LoadOutcome::DrillStarted);

    QSet<qint64> extras;
    for (int answered = 1; answered < total; ++answered) {
        const qint64 before = rig->state().Score;
        rig->answerRightly();
        // The right answer itself earns one point and the rest is the extra: a gain of 5 records
        // 4.
        extras.insert(rig->state().Score - before - 1);
        rig->drill->pauseTick();
    }
    QCOMPARE(extras, (QSet<qint64>{0, 3, 4, 5, 6, 7}));
}

void TestRandomSource::strayDrawsStayInRange_data()
{
    QTest::addColumn<double>("u");
    QTest::addRow("minus_half") << -0.5;
    // With five questions, int(5u + 1) would give 6 here and -1 for -0.5, both outside 1 to 5.
    QTest::addRow("one") << 1.0;
    QTest::addRow("seven") << 7.0;
    // NaN compares false with every bound, so a plain u < 0 or u >= 1 test lets it through.
    QTest::addRow("nan") << std::numeric_limits<double>::quiet_NaN();
    QTest::addRow("plus_infinity") << std::numeric_limits<double>::infinity();
    QTest::addRow("minus_infinity") << -std::numeric_limits<double>::infinity();
}

void TestRandomSource::strayDrawsStayInRange()
{
    QFETCH(double, u);
    const int total = 5;
    // Set before loading, because starting the drill already draws the first question.
    rig->random.Fallback = u;
    QCOMPARE(rig->loadFile(QStringLiteral("q.txt"), numberedRecords(total)), LoadOutcome::DrillStarted);

    // Every draw of the pass, the extra points' too, is the stray value; each
    // presents a question still open, and the pass ends after all of them.
    QSet<int> presented;
    for (int answered = 0; answered < total; ++answered) {
        const int curQ = rig->state().CurQ;
        QVERIFY2(curQ >= 1 && curQ <= total, qPrintable(QString::number(curQ)));
        QVERIFY2(!presented.contains(curQ), qPrintable(QString::number(curQ)));
        presented.insert(curQ);
        const qint64 before = rig->state().Score;
        rig->answerRightly();
        // Taken before pauseTick, which ends the pass after the last answer, so only the answer's
        // own points count.
        const qint64 earned = rig->state().Score - before;
        QVERIFY2(earned == 1 || (earned >= 4 && earned <= 8), qPrintable(QString::number(earned)));
        rig->drill->pauseTick();
    }
    QCOMPARE(presented.size(), total);
    QCOMPARE(rig->state().Pass.DoneCount, 0); // a new pass began
    // Five draws for questions, the one at loading included, and five for extra points make at
    // least 10.
    QVERIFY(rig->random.Draws >= 2 * total);
}

QTEST_GUILESS_MAIN(TestRandomSource)
#include "tst_randomsource.moc"
