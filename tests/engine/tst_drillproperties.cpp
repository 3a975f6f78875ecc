// Long random runs of everything a user can do to the drill window, checked
// after every event (see DrillExerciser for what must hold).

#include "tests/engine/drillexerciser.h"

#include <QTest>

#include <random>

class TestDrillProperties : public QObject {
    Q_OBJECT

private slots:
    void randomSessions_data();
    void randomSessions();
};

void TestDrillProperties::randomSessions_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("weighting");
    // Weightings: 0 favours right answers and ticks, so passes end often;
    // 1 is evenly spread; 2 hammers the keys between rare ticks.
    for (quint32 seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        for (int weighting : {0, 1, 2})
            QTest::addRow("seed%u_weighting%d", seed, weighting) << seed << weighting;
    }
}

void TestDrillProperties::randomSessions()
{
    QFETCH(quint32, seed);
    QFETCH(int, weighting);

    static const int weights[3][int(DrillEvent::Count)] = {
        // Enter F3 Ok Opt1 Opt2 Opt3 T1 T2 Wait Right Wrong Variant Edit Reopen
        {30, 3, 6, 2, 2, 2, 40, 30, 1, 30, 5, 5, 1, 0},
        {10, 10, 10, 5, 5, 5, 10, 10, 3, 10, 10, 5, 5, 1},
        {40, 20, 20, 5, 5, 5, 5, 5, 3, 10, 10, 5, 5, 1},
    };
    std::mt19937 generator(seed);
    std::discrete_distribution<int> pickEvent(std::begin(weights[weighting]), std::end(weights[weighting]));
    std::uniform_int_distribution<quint32> pickParam;

    DrillRig rig;
    QVERIFY(rig.folder.isValid());
    DrillExerciser exerciser(rig);
    // The drill's own draws come from a seeded generator too, so a failure repeats.
    std::mt19937_64 drawGenerator(seed * 7919u);

    const int sizes[] = {1, 2, 3, 7, 50};
    QVERIFY2(exerciser.open(sizes[seed % 5]), qPrintable(exerciser.error()));
    const int events = 20000;
    for (int i = 0; i < events; ++i) {
        rig.random.Fallback = double(drawGenerator() >> 11) * 0x1.0p-53;
        const auto event = DrillEvent(pickEvent(generator));
        if (!exerciser.apply(event, pickParam(generator)))
            QFAIL(qPrintable(QStringLiteral("after %1 events: %2").arg(i).arg(exerciser.error())));
    }

    // The run must have reached what it checks, not idled in one state.
    if (weighting == 0)
        QVERIFY2(exerciser.passEnds() > 0, "no pass ended");
    QVERIFY(exerciser.scoringJudgements() + exerciser.speedyCompletions() > 0);
}

QTEST_GUILESS_MAIN(TestDrillProperties)
#include "tst_drillproperties.moc"
