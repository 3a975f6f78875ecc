// How MAINFORM words the numbers the drill hands over: the counter, the
// loader's count and the progress with its percentage.

#include "ui/main/drillcaptions.h"

#include "tests/support/expectedtexts.h"

#include <QTest>

// Checks how numbers become captions by calling the caption functions directly, so no window is
// opened and the non-GUI test main is enough. The progress rows pass through a data table, where
// done and total go in and the whole string is compared, rounding and spacing included. The plain
// counts need no table and are checked with single calls.
class tst_DrillCaptions : public QObject {
    Q_OBJECT

private slots:
    void progress_data();
    void progress();
    void counts();
};

void tst_DrillCaptions::progress_data()
{
    QTest::addColumn<int>("done");
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("text");

    QTest::addRow("none_done") << 0 << 4 << "0 / 4 / 0.00%";
    QTest::addRow("one_of_four") << 1 << 4 << "1 / 4 / 25.00%";
    QTest::addRow("one_of_three_keeps_fraction") << 1 << 3 << "1 / 3 / 33.33%";
    QTest::addRow("two_of_three_rounds_up") << 2 << 3 << "2 / 3 / 66.67%";
    QTest::addRow("one_of_seven") << 1 << 7 << "1 / 7 / 14.29%";
    // 1 of 800 is exactly 0.125 percent, a tie at the second decimal. It has to go up to 0.13,
    // where rounding half to even would give 0.12.
    QTest::addRow("half_hundredth_rounds_up") << 1 << 800 << "1 / 800 / 0.13%";
    QTest::addRow("tiny_share") << 1 << 32767 << "1 / 32767 / 0.00%";
    QTest::addRow("all_done") << 3 << 3 << "3 / 3 / 100.00%";
    // 99.997 percent rounds to 100.00 although one question is still open, so this text alone does
    // not mean that the drill is finished.
    QTest::addRow("almost_all_of_biggest") << 32766 << 32767 << "32766 / 32767 / 100.00%";
    QTest::addRow("no_questions_no_division") << 0 << 0 << "0 / 0 / 0.00%";
}

void tst_DrillCaptions::progress()
{
    QFETCH(int, done);
    QFETCH(int, total);
    QFETCH(QString, text);

    QCOMPARE(drillcaption::progress(done, total), text);
}

void tst_DrillCaptions::counts()
{
    QCOMPARE(drillcaption::askedCount(1), expected::askedCounter(1));
    // One past the largest signed 16-bit number: the counter must go on and not wrap to a negative
    // value.
    QCOMPARE(drillcaption::askedCount(32768), QStringLiteral("Q.32768"));
    QCOMPARE(drillcaption::questionCount(3), expected::loadedCount(3));
    QCOMPARE(drillcaption::score(-12), QStringLiteral("-12"));
    QCOMPARE(drillcaption::elapsedSeconds(0), QStringLiteral("0"));
}

QTEST_GUILESS_MAIN(tst_DrillCaptions)
#include "tst_drillcaptions.moc"
