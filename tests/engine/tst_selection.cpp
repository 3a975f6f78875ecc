// Choosing and presenting questions: the pass-start draw, the draw over the
// open questions, the marks it leaves in QState, and the texts it shows.

#include "tests/engine/enginetestsupport.h"

#include <QTest>

#include <algorithm>
#include <numeric>
#include <random>

class TestSelection : public QObject {
    Q_OBJECT

private slots:
    void init();

    void firstQuestionPresented();
    void passStartDraw_data();
    void passStartDraw();
    void poolDrawMapsToOpenQuestions_data();
    void poolDrawMapsToOpenQuestions();
    void singleOpenQuestionAlwaysDrawn_data();
    void singleOpenQuestionAlwaysDrawn();
    void drawsMatchFullScan();
    void counterRisesOnlyAfterYes_data();
    void counterRisesOnlyAfterYes();
    void counterAfterEveryDraw();

private:
    // Loads `total` numbered questions, the first draw picking question `first`.
    void start(int total, int first = 1);
    // Completes the question on screen with a right first answer and ends the
    // pause; `next` is the u of the draw that follows.
    void complete(double next);

    std::unique_ptr<DrillRig> rig;
};

void TestSelection::init()
{
    rig = std::make_unique<DrillRig>();
    // Qt Test skips the test function when init() fails, so no case runs without its folder.
    QVERIFY(rig->folder.isValid());
}

void TestSelection::start(int total, int first)
{
    // Has to be in place before loadFile(), which makes the first draw itself.
    rig->random.Values = {DrillRig::pick(first, total)};
    QCOMPARE(rig->loadFile(QStringLiteral("q.txt"), numberedRecords(total)), LoadOutcome::DrillStarted);
}

void TestSelection::complete(double next)
{
    // The extra-points value comes first because answering draws it; `next` is left for the draw
    // that pauseTick() sets off.
    rig->random.Values = {DrillRig::extra(1), next};
    rig->answerRightly();
    rig->drill->pauseTick();
}

void TestSelection::firstQuestionPresented()
{
    rig->view.Answer = QStringLiteral("typed before");
    start(4, 3);

    QCOMPARE(rig->state().CurQ, 3);
    QCOMPARE(rig->view.Message, expected::questionForm("q3", 3));
    QCOMPARE(rig->drill->numberedQuestion(3), rig->view.Message);
    QCOMPARE(rig->view.AskedCounter, expected::askedCounter(1));
    QVERIFY(rig->view.Answer.isEmpty());
    QCOMPARE(rig->view.Progress, (ShownProgress{0, 4}));
    // The pass-start draw neither reads nor marks QState.
    QCOMPARE(rig->state().Pass.QState,
             std::vector<QuestionMark>({QuestionMark::NoValue, QuestionMark::Open, QuestionMark::Open,
                                        QuestionMark::Open, QuestionMark::Open}));
}

void TestSelection::passStartDraw_data()
{
    QTest::addColumn<int>("total");
    QTest::addColumn<double>("u");
    QTest::addColumn<int>("curQ");

    QTest::addRow("u0_first") << 4 << 0.0 << 1;
    QTest::addRow("just_below_quarter") << 4 << 0.2499 << 1;
    QTest::addRow("quarter_second") << 4 << 0.25 << 2;
    QTest::addRow("half_third") << 4 << 0.5 << 3;
    // This u is 1 - 2^-53, the largest double below 1. In double arithmetic 4u + 1 rounds up to 5,
    // so a bare int(4u + 1) would point past the last question; the row demands 4.
    QTest::addRow("largest_u_last") << 4 << 0.9999999999999999 << 4;
    QTest::addRow("one_question_file") << 1 << 0.73 << 1;
    QTest::addRow("largest_u_biggest_file") << 32767 << 0.9999999999999999 << 32767;
}

void TestSelection::passStartDraw()
{
    QFETCH(int, total);
    QFETCH(double, u);
    QFETCH(int, curQ);

    rig->random.Values = {u};
    QCOMPARE(rig->loadFile(QStringLiteral("q.txt"), numberedRecords(total)), LoadOutcome::DrillStarted);
    QCOMPARE(rig->state().CurQ, curQ);
    QCOMPARE(rig->random.Draws, 1);
}

void TestSelection::poolDrawMapsToOpenQuestions_data()
{
    QTest::addColumn<double>("u");
    QTest::addColumn<int>("curQ");

    // Questions 2 and 4 of 5 done: r = int(3u + 1) picks from 1, 3, 5 in that order.
    QTest::addRow("r1") << 0.0 << 1;
    // 3 * 0.3333 + 1 = 1.9999 is cut to 1, while 0.34 in the next row gives 2.02 and so the second
    // open question, number 3.
    QTest::addRow("r1_top") << 0.3333 << 1;
    QTest::addRow("r2") << 0.34 << 3;
    QTest::addRow("r3") << 0.67 << 5;
    QTest::addRow("r3_largest_u") << 0.9999999999999999 << 5;
}

void TestSelection::poolDrawMapsToOpenQuestions()
{
    QFETCH(double, u);
    QFETCH(int, curQ);

    start(5, 2);
    complete(DrillRig::pick(3, 4)); // open 1, 3, 4, 5: the third is 4
    QCOMPARE(rig->state().CurQ, 4);
    rig->random.Values = {DrillRig::extra(1), u};
    rig->answerRightly();
    rig->drill->pauseTick();

    QCOMPARE(rig->state().Pass.DoneCount, 2);
    QCOMPARE(rig->state().CurQ, curQ);
    QCOMPARE(rig->state().Pass.QState,
             std::vector<QuestionMark>({QuestionMark::NoValue, QuestionMark::Open, QuestionMark::Done,
                                        QuestionMark::Open, QuestionMark::Done, QuestionMark::Open}));
    QCOMPARE(rig->view.Message, rig->drill->numberedQuestion(curQ));
    QCOMPARE(rig->view.Progress, (ShownProgress{2, 5}));
}

void TestSelection::singleOpenQuestionAlwaysDrawn_data()
{
    QTest::addColumn<double>("u");
    QTest::addRow("u0") << 0.0;
    QTest::addRow("u_half") << 0.5;
    // With one question open, 1 * u + 1 rounds to 2 for this u, although the pool has only a first
    // place.
    QTest::addRow("u_largest") << 0.9999999999999999;
}

void TestSelection::singleOpenQuestionAlwaysDrawn()
{
    QFETCH(double, u);

    start(3, 3);
    complete(DrillRig::pick(1, 2));
    QCOMPARE(rig->state().CurQ, 1);
    complete(u);
    QCOMPARE(rig->state().CurQ, 2);
    // A wrong answer in SPEEDY CHECK keeps it open; the next draw finds it again.
    rig->drill->chooseMode(DrillMode::SpeedyCheck);
    rig->random.Values = {u};
    rig->typeAndEnter(QString());
    rig->drill->markForRepeat();
    rig->drill->pauseTick();
    QCOMPARE(rig->state().Pass.DoneCount, 2);
    QCOMPARE(rig->state().CurQ, 2);
}

void TestSelection::drawsMatchFullScan()
{
    // The marks that completions leave in QState, and the r-th open question
    // the draw picks from them, are exactly what marking every completed
    // question afresh and collecting the open ones would give.
    constexpr int total = 300;
    start(total, 1);
    const auto s = [this]() -> const DrillState & { return rig->state(); };
    std::mt19937 generator(20240601);
    std::vector<int> order(total);
    for (int round = 0; round < 20; ++round) {
        std::iota(order.begin(), order.end(), 1);
        std::shuffle(order.begin(), order.end(), generator);
        rig->edit([](DrillState &st) { st.Pass.start(total); });
        const int completions = std::uniform_int_distribution<int>(1, total - 1)(generator);
        while (s().Pass.DoneCount < completions) {
            // Completions come in bursts between draws, as pauses end.
            const int burst = std::uniform_int_distribution<int>(1, 5)(generator);
            rig->edit([&](DrillState &st) {
                for (int b = 0; b < burst && st.Pass.DoneCount < completions; ++b)
                    st.Pass.complete(order[static_cast<std::size_t>(st.Pass.DoneCount)]);
            });
            const double u = std::uniform_real_distribution<double>(0.0, 1.0)(generator);
            rig->random.Values = {u};
            rig->drill->NextQuestion();

            std::vector<QuestionMark> marks(total + 1, QuestionMark::Open);
            marks[0] = QuestionMark::NoValue;
            for (int i = 1; i <= total; ++i) {
                for (int j = 1; j <= s().Pass.DoneCount; ++j) {
                    if (i == order[static_cast<std::size_t>(j - 1)])
                        marks[static_cast<std::size_t>(i)] = QuestionMark::Done;
                }
            }
            std::vector<int> pool;
            for (int i = 1; i <= total; ++i) {
                if (marks[static_cast<std::size_t>(i)] == QuestionMark::Open)
                    pool.push_back(i);
            }
            const int n = total - s().Pass.DoneCount;
            QCOMPARE(int(pool.size()), n);
            const int r = int(n * u + 1);
            QCOMPARE(s().Pass.QState, marks);
            QCOMPARE(s().CurQ, pool[static_cast<std::size_t>(r - 1)]);
        }
    }
}

void TestSelection::counterRisesOnlyAfterYes_data()
{
    QTest::addColumn<Judgement>("verdict");
    QTest::addColumn<int>("askCount");

    QTest::addRow("move_on_raises") << Judgement::MoveOn << 6;
    QTest::addRow("ask_again_keeps") << Judgement::AskAgain << 5;
    QTest::addRow("reopened_zero_keeps") << Judgement::NoValue << 5;
}

void TestSelection::counterRisesOnlyAfterYes()
{
    QFETCH(Judgement, verdict);
    QFETCH(int, askCount);

    start(3);
    rig->edit([verdict](DrillState &s) {
        s.AskCount = 5;
        s.Verdict = verdict;
    });
    rig->drill->NextQuestion();
    QCOMPARE(rig->state().AskCount, askCount);
    QCOMPARE(rig->view.AskedCounter, expected::askedCounter(askCount));
}

void TestSelection::counterAfterEveryDraw()
{
    // The counter's caption sets the bottom row's layout; only a draw changes it.
    start(2);
    QCOMPARE(rig->view.AskedCounterWrites, 1);
    complete(0.0);
    QCOMPARE(rig->view.AskedCounterWrites, 2);
    complete(0.0); // the pass end draws nothing
    QCOMPARE(rig->state().Pass.DoneCount, 0);
    QCOMPARE(rig->view.AskedCounterWrites, 2);
    rig->typeAndEnter(QStringLiteral("x")); // nor does judging
    QCOMPARE(rig->view.AskedCounterWrites, 2);
}

QTEST_GUILESS_MAIN(TestSelection)
#include "tst_selection.moc"
