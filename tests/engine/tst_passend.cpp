// The end of a pass: the time bands, the summary text and the resets; each
// question completes once a pass, every pass is timed over the same span, the
// miss figure counts the pass alone and never falls below 0, and nothing is
// paid past the last band.

#include "tests/engine/enginetestsupport.h"

#include <QRegularExpression>
#include <QTest>

class TestPassEnd : public QObject {
    Q_OBJECT

private slots:
    void init();

    void summaryOfTwoMissesIn45Seconds();
    void bonus_data();
    void bonus();
    void resetsAndLeaves();
    void summaryStaysUntilNextJudgement();
    void summaryConfirmationCannotScore_data();
    void summaryConfirmationCannotScore();
    void speedyConfirmationOfSummaryCompletesNothing();
    void laterPassesAreTimedLikeTheFirst_data();
    void laterPassesAreTimedLikeTheFirst();
    void summaryConfirmationLeavesTheClockStopped();
    void missFigureCountsThisPassOnly();
    void missFigureOfPlayedPasses_data();
    void missFigureOfPlayedPasses();
    void pastLastBandPaysZeroNotLastBonus();
    void playedPassWithMisses();

private:
    void start(int total, DrillMode mode = DrillMode::Normal);
    // Sets the drill to the moment its last question was completed and runs
    // the step that follows.
    void endPassWith(int presentations, int seconds, qint64 score);
    // Answers every open question of the pass rightly, `misses` of them after a
    // wrong answer first, with `seconds` clock ticks along the way.
    void playPass(int misses, int seconds);
    // Seconds of the user's time: each running timer ticks once a second.
    void waitSeconds(int count);
    static QString summary(qint64 misses, int seconds, qint64 bonus, qint64 score);
    // A number of the summary in Message, after `label`; -9999 when there is none.
    qint64 summaryFigure(const QString &label) const;

    std::unique_ptr<DrillRig> rig;
};

void TestPassEnd::init()
{
    rig = std::make_unique<DrillRig>();
    QVERIFY(rig->folder.isValid());
}

void TestPassEnd::start(int total, DrillMode mode)
{
    QCOMPARE(rig->loadFile(QStringLiteral("q.txt"), numberedRecords(total)), LoadOutcome::DrillStarted);
    rig->drill->chooseMode(mode);
}

void TestPassEnd::endPassWith(int presentations, int seconds, qint64 score)
{
    rig->edit([&](DrillState &s) {
        s.Pass.DoneCount = s.TotalQ;
        s.Pass.Presentations = presentations;
        s.ElapsedSec = seconds;
        s.Score = score;
    });
    rig->view.Clock = 1000;
    rig->drill->NextQuestion();
}

void TestPassEnd::playPass(int misses, int seconds)
{
    const DrillState &s = rig->state();
    const int pass = s.TotalQ;
    for (int k = 0; k < pass; ++k) {
        if (k < misses) {
            rig->typeAndEnter(QStringLiteral("wrong"));
            rig->drill->pauseTick();
            rig->typeAndEnter(s.Answers.at(s.CurQ)); // "TRY NEXT QUESTION."
            rig->drill->pauseTick();                 // shown again, counted again
        }
        rig->answerRightly();
        if (k == 0) {
            for (int t = 0; t < seconds; ++t)
                rig->drill->clockTick();
        }
        rig->drill->pauseTick();
    }
}

void TestPassEnd::waitSeconds(int count)
{
    for (int t = 0; t < count; ++t) {
        if (rig->view.Clock != 0)
            rig->drill->clockTick();
        if (rig->view.PauseTimer != 0)
            rig->drill->pauseTick();
    }
}

qint64 TestPassEnd::summaryFigure(const QString &label) const
{
    const QRegularExpression figure(QRegularExpression::escape(label) + QStringLiteral(" (-?\\d+)"));
    const QRegularExpressionMatch match = figure.match(rig->view.Message);
    if (!rig->view.Message.startsWith(expected::AllTried) || !match.hasMatch())
        return -9999;
    return match.captured(1).toLongLong();
}

QString TestPassEnd::summary(qint64 misses, int seconds, qint64 bonus, qint64 score)
{
    return expected::summary(misses, seconds, bonus, score);
}

void TestPassEnd::summaryOfTwoMissesIn45Seconds()
{
    start(10);
    endPassWith(12, 45, 25);

    QCOMPARE(rig->state().EndBonus, 590);
    QCOMPARE(rig->state().Score, 615);
    QCOMPARE(rig->view.ShownScore, QStringLiteral("615"));
    QCOMPARE(rig->view.Message, expected::summary(2, 45, 590, 615));
    QCOMPARE(rig->view.Progress, (ShownProgress{0, 10}));
}

void TestPassEnd::bonus_data()
{
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("presentations");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<DrillMode>("mode");
    QTest::addColumn<int>("bonus");

    QTest::addRow("band1_no_time") << 10 << 10 << 0 << DrillMode::Normal << 990;
    QTest::addRow("band1_below_limit") << 10 << 10 << 29 << DrillMode::Normal << 990;
    QTest::addRow("band2_at_band1_limit") << 10 << 10 << 30 << DrillMode::Normal << 590;
    QTest::addRow("band2_below_limit") << 10 << 10 << 49 << DrillMode::Normal << 590;
    QTest::addRow("band3_at_limit") << 10 << 10 << 50 << DrillMode::Normal << 150;
    QTest::addRow("band4_at_limit") << 10 << 10 << 80 << DrillMode::Normal << 80;
    QTest::addRow("band5_at_limit") << 10 << 10 << 100 << DrillMode::Normal << 50;
    QTest::addRow("band6_at_limit") << 10 << 10 << 130 << DrillMode::Normal << 30;
    QTest::addRow("band7_at_limit") << 10 << 10 << 150 << DrillMode::Normal << 20;
    QTest::addRow("band7_below_limit") << 10 << 10 << 179 << DrillMode::Normal << 20;
    QTest::addRow("band8_no_misses") << 10 << 10 << 180 << DrillMode::Normal << 10;
    QTest::addRow("band8_misses") << 10 << 14 << 199 << DrillMode::Normal << -2;
    QTest::addRow("band8_four_questions_three_misses_negative") << 4 << 7 << 75 << DrillMode::Normal << -5;
    QTest::addRow("past_last_band_zero") << 10 << 10 << 200 << DrillMode::Normal << 0;
    QTest::addRow("try_again_bands_too") << 10 << 10 << 45 << DrillMode::TryAgain << 590;
    QTest::addRow("speedy_fast_gets_n") << 10 << 10 << 0 << DrillMode::SpeedyCheck << 10;
    QTest::addRow("speedy_past_every_band_gets_n") << 10 << 25 << 5000 << DrillMode::SpeedyCheck << 10;
    QTest::addRow("one_question_band1") << 1 << 1 << 2 << DrillMode::Normal << 99;
}

void TestPassEnd::bonus()
{
    QFETCH(int, total);
    QFETCH(int, presentations);
    QFETCH(int, seconds);
    QFETCH(DrillMode, mode);
    QFETCH(int, bonus);

    start(total, mode);
    rig->edit([](DrillState &s) { s.EndBonus = 12345; }); // a bonus of an earlier pass never shows through
    endPassWith(presentations, seconds, 100);

    QCOMPARE(rig->state().EndBonus, qint64(bonus));
    QCOMPARE(rig->state().Score, qint64(100 + bonus));
    QCOMPARE(rig->view.ShownScore, QString::number(100 + bonus));
    QCOMPARE(rig->view.Message, summary(presentations - total, seconds, bonus, 100 + bonus));
}

void TestPassEnd::resetsAndLeaves()
{
    start(3);
    rig->edit([](DrillState &s) {
        s.Verdict = Judgement::MoveOn;
        s.WaitTicks = 4;
        s.CurQ = 2;
        s.AskCount = 5;
    });
    rig->view.AskedCounter = expected::askedCounter(5);
    rig->view.ShownElapsed = QStringLiteral("17");
    rig->view.Answer = QStringLiteral("typed");
    const int label1Writes = rig->view.AskedCounterWrites;
    const int draws = rig->random.Draws;
    endPassWith(5, 17, 0);

    const DrillState &s = rig->state();
    QCOMPARE(rig->view.Clock, 0);
    QCOMPARE(rig->view.PauseTimer, 1000);
    QCOMPARE(s.ElapsedSec, 0);
    QCOMPARE(s.Pass.DoneCount, 0);
    QCOMPARE(rig->view.Progress, (ShownProgress{0, s.TotalQ}));
    QCOMPARE(s.WaitTicks, 0);
    QCOMPARE(s.Pass.Presentations, 0);
    QCOMPARE(s.Pass.QState, std::vector<QuestionMark>({QuestionMark::NoValue, QuestionMark::Open,
                                                       QuestionMark::Open, QuestionMark::Open}));
    QCOMPARE(rig->view.Progress, (ShownProgress{0, 3}));
    // No question drawn, so the counter and with it the bottom row stay.
    QCOMPARE(rig->view.AskedCounterWrites, label1Writes);
    QCOMPARE(rig->random.Draws, draws);
    // Left as they were.
    QCOMPARE(s.AskCount, 5);
    QCOMPARE(s.CurQ, 2);
    QCOMPARE(s.Verdict, Judgement::MoveOn);
    QCOMPARE(s.Mode, DrillMode::Normal);
    QCOMPARE(rig->view.AskedCounter, expected::askedCounter(5));
    QCOMPARE(rig->view.ShownElapsed, QStringLiteral("17"));
    QCOMPARE(rig->view.Answer, QStringLiteral("typed"));
}

void TestPassEnd::summaryStaysUntilNextJudgement()
{
    start(1);
    rig->answerRightly();
    rig->drill->pauseTick();
    QVERIFY(rig->view.Message.startsWith(expected::AllTried));
    // The pass end's pause timer is stopped again by the pause end that ran it.
    QCOMPARE(rig->view.PauseTimer, 0);
    QCOMPARE(rig->state().KeyLock, LockState::Unlock);
}

void TestPassEnd::summaryConfirmationCannotScore_data()
{
    QTest::addColumn<bool>("editToQuestionForm");
    QTest::addRow("summary_on_screen") << false;
    QTest::addRow("question_form_typed_into_text1") << true;
}

void TestPassEnd::summaryConfirmationCannotScore()
{
    QFETCH(bool, editToQuestionForm);

    start(2);
    playPass(0, 0);
    const qint64 score = rig->state().Score;
    const int last = rig->state().CurQ;
    if (editToQuestionForm)
        rig->editMessage(rig->drill->numberedQuestion(last));

    rig->answerRightly(); // the last question of the finished pass
    QCOMPARE(rig->view.Message, expected::TryNext);
    QCOMPARE(rig->state().Score, score);
    QCOMPARE(rig->state().Pass.DoneCount, 0);
    rig->drill->pauseTick();
    QCOMPARE(rig->state().Pass.DoneCount, 0);
    QCOMPARE(rig->state().Score, score);
}

void TestPassEnd::speedyConfirmationOfSummaryCompletesNothing()
{
    start(2, DrillMode::SpeedyCheck);
    rig->random.Fallback = 0.0;
    for (int k = 0; k < 2; ++k) {
        rig->typeAndEnter(QString());
        rig->drill->pauseTick();
    }
    QCOMPARE(rig->state().Score, 2 + 2); // a point each, and N as the bonus
    const int last = rig->state().CurQ;

    rig->typeAndEnter(QString());
    QCOMPARE(rig->view.Answer, rig->state().Answers.at(last));
    rig->random.Values = {DrillRig::pick(last, 2)};
    rig->drill->pauseTick();

    QCOMPARE(rig->state().Score, 4);
    QCOMPARE(rig->state().Pass.DoneCount, 0);
    // The new pass starts on all questions, the last one of the old pass included.
    QCOMPARE(rig->state().CurQ, last);
    QCOMPARE(rig->view.Message, rig->drill->numberedQuestion(last));
}

void TestPassEnd::laterPassesAreTimedLikeTheFirst_data()
{
    QTest::addColumn<DrillMode>("mode");
    QTest::addColumn<int>("waitSec");
    QTest::addColumn<int>("think");     // seconds before each answer
    QTest::addColumn<int>("onSummary"); // seconds before the summary is confirmed
    QTest::addColumn<int>("passSeconds");
    QTest::addColumn<int>("bonus");

    // Ten questions: a pause each, and the thinking before all but the first,
    // which comes before the clock starts.
    QTest::addRow("NORMAL, just inside band 1") << DrillMode::Normal << 0 << 2 << 5 << 10 * 1 + 9 * 2 << 990;
    QTest::addRow("NORMAL, summary read for a minute") << DrillMode::Normal << 0 << 2 << 60 << 28 << 990;
    QTest::addRow("MEMORIZE, pause 3") << DrillMode::TryAgain << 3 << 1 << 4 << 10 * 3 + 9 * 1 << 590;
    QTest::addRow("MEMORIZE, just inside band 2")
        << DrillMode::TryAgain << 4 << 1 << 0 << 10 * 4 + 9 * 1 << 590;
    QTest::addRow("SPEEDY, timed though the bonus is N")
        << DrillMode::SpeedyCheck << 1 << 5 << 9 << 10 * 1 + 9 * 5 << 10;
}

void TestPassEnd::laterPassesAreTimedLikeTheFirst()
{
    QFETCH(DrillMode, mode);
    QFETCH(int, waitSec);
    QFETCH(int, think);
    QFETCH(int, onSummary);
    QFETCH(int, passSeconds);
    QFETCH(int, bonus);

    start(10);
    rig->drill->chooseMode(mode);
    rig->drill->changeWaitSec(QString::number(waitSec));
    const int pause = std::max(waitSec, 1);
    for (int pass = 1; pass <= 3; ++pass) {
        if (pass > 1) {
            waitSeconds(onSummary);
            rig->answerRightly(); // confirms the summary
            waitSeconds(pause);
            QCOMPARE(rig->view.Message, rig->drill->numberedQuestion(rig->state().CurQ));
        }
        for (int k = 0; k < 10; ++k) {
            waitSeconds(think);
            rig->answerRightly();
            waitSeconds(pause);
        }
        QCOMPARE(summaryFigure(QStringLiteral("Taking Time is")), passSeconds);
        QCOMPARE(rig->state().EndBonus, bonus);
    }
}

void TestPassEnd::summaryConfirmationLeavesTheClockStopped()
{
    start(2);
    playPass(0, 0);
    QCOMPARE(rig->view.Clock, 0);
    rig->view.Recording = true;

    // Neither the confirmation nor its pause starts the clock, whatever mode
    // the confirmation is made in.
    rig->typeAndEnter(QStringLiteral("wrong"));
    QCOMPARE(rig->view.Clock, 0);
    rig->drill->chooseMode(DrillMode::SpeedyCheck);
    rig->drill->okClicked();
    QCOMPARE(rig->view.Clock, 0);
    rig->drill->pauseTick();
    QCOMPARE(rig->view.Message, rig->drill->numberedQuestion(rig->state().CurQ));
    for (const ViewCall &call : rig->view.Log)
        QVERIFY(call.kind != ViewCall::Clock);

    // The first judgement of the new pass's first question does.
    rig->typeAndEnter(QString());
    QCOMPARE(rig->view.Clock, 1000);
    QCOMPARE(rig->state().ElapsedSec, 0);
}

void TestPassEnd::missFigureCountsThisPassOnly()
{
    start(5);
    playPass(2, 0);
    QCOMPARE(rig->state().AskCount, 7);
    QVERIFY(rig->view.Message.contains(expected::MissesLead + "2     "));

    rig->answerRightly();
    rig->drill->pauseTick();
    for (int t = 0; t < 95; ++t) // band 8 of five questions: 90 to 99 seconds
        rig->drill->clockTick();
    playPass(1, 0);
    // Q numbers keep counting across passes; the figure is this pass's one miss.
    QCOMPARE(rig->state().AskCount, 7 + 6);
    QVERIFY(rig->view.Message.contains(expected::MissesLead + "1     "));
    QCOMPARE(rig->state().EndBonus, 5 - 3);
}

void TestPassEnd::missFigureOfPlayedPasses_data()
{
    // Two questions, drawn in file order. R / W type the right or a wrong
    // answer, E presses Enter, K clicks OK, F presses F3, T is a tick of the
    // running pause timer, 1 to 3 click an option button.
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QList<int>>("misses"); // of each pass end in turn

    QTest::addRow("SPEEDY, F3 on the summary") << "3 ET ET  EFT ET ET" << QList<int>{0, 0};
    QTest::addRow("SPEEDY, F3 on the summary pass after pass")
        << "3 ET ET  EFT ET ET  EFT ET ET  EFT ET ET" << QList<int>{0, 0, 0, 0};
    QTest::addRow("SPEEDY, F3 within the pass") << "3 EFT ET ET  ET EFT EFT ET ET" << QList<int>{1, 2};
    QTest::addRow("NORMAL, the shown answer retyped")
        << "WET RET RET RET  RET WET RET RET RET" << QList<int>{1, 1};
    QTest::addRow("NORMAL, two wrong answers before the retype") << "WET WET RET RET RET" << QList<int>{1};
    QTest::addRow("NORMAL, OK clicked again after scoring") << "REKT REKT  RET REKT REKT" << QList<int>{0, 0};
    QTest::addRow("MEMORIZE, retried until right")
        << "2 WET WET RET RET RET  RET WET RET RET RET" << QList<int>{1, 1};
    QTest::addRow("MEMORIZE, summary confirmed with a wrong answer")
        << "2 RET RET  WET RET RET RET" << QList<int>{0, 0};
    QTest::addRow("NORMAL summary, wrong answer, SPEEDY before the pause ends")
        << "RET RET  WE 3 T ET ET" << QList<int>{0, 0};
    QTest::addRow("SPEEDY summary, F3, NORMAL before the pause ends")
        << "3 ET ET  EF 1 T RET RET RET" << QList<int>{0, 0};
    QTest::addRow("scored, then a wrong answer by OK and SPEEDY in the pause")
        << "RE WK 3 T ET" << QList<int>{0};
    QTest::addRow("SPEEDY on the summary, after a wrong answer in the pause")
        << "RET RE WK 3 T  ET ET ET" << QList<int>{0, 0};
}

void TestPassEnd::missFigureOfPlayedPasses()
{
    QFETCH(QString, keys);
    QFETCH(QList<int>, misses);

    start(2);
    QList<int> seen;
    for (const QChar key : keys) {
        switch (key.unicode()) {
        case 'R':
            rig->view.Answer = rig->state().Answers.at(rig->state().CurQ);
            break;
        case 'W':
            rig->view.Answer = QStringLiteral("wrong");
            break;
        case 'E':
            rig->drill->enterPressed();
            break;
        case 'K':
            rig->drill->okClicked();
            break;
        case 'F':
            rig->drill->markForRepeat();
            break;
        case 'T':
            QVERIFY2(rig->view.PauseTimer != 0, "the script ticks a stopped pause timer");
            rig->drill->pauseTick();
            if (const qint64 figure = summaryFigure(expected::MissesLead.trimmed()); figure != -9999)
                seen.append(int(figure));
            break;
        case '1':
            rig->drill->chooseMode(DrillMode::Normal);
            break;
        case '2':
            rig->drill->chooseMode(DrillMode::TryAgain);
            break;
        case '3':
            rig->drill->chooseMode(DrillMode::SpeedyCheck);
            break;
        default:
            break;
        }
    }
    QCOMPARE(seen, misses);
}

void TestPassEnd::pastLastBandPaysZeroNotLastBonus()
{
    start(2);
    playPass(0, 0);
    QCOMPARE(rig->state().EndBonus, 198);
    const qint64 score = rig->state().Score;

    rig->answerRightly();
    for (int t = 0; t < 40; ++t)
        rig->drill->clockTick();
    rig->drill->pauseTick();
    playPass(0, 0);
    QCOMPARE(rig->state().EndBonus, 0);
    QVERIFY(rig->view.Message.contains(expected::BonusLead + "0" + expected::BonusTail));
    QCOMPARE(rig->state().Score, score + 2); // the two answers' points only, extra points 0
}

void TestPassEnd::playedPassWithMisses()
{
    // summaryOfTwoMissesIn45Seconds played rather than set up: 10 questions,
    // 2 of them answered wrongly first, 45 seconds, every extra-points draw 5.
    start(10);
    rig->random.Fallback = DrillRig::extra(5);
    playPass(2, 45);
    QCOMPARE(rig->state().AskCount, 12);
    QCOMPARE(rig->state().EndBonus, 590);
    QCOMPARE(rig->state().Score, 10 * 6 + 590);
    QCOMPARE(rig->view.Message, summary(2, 45, 590, 650));
}

QTEST_GUILESS_MAIN(TestPassEnd)
#include "tst_passend.moc"
