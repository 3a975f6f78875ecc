// Judging and pacing: the outcome of a judgement by mode and by what Message
// shows, the extra points, the pause end by verdict and mode, the Enter lock,
// F3, the OK button, the pause length, the clock and the answer normalisation.

#include "engine/normalize.h"
#include "tests/engine/enginetestsupport.h"

#include <QTest>

#include <QFile>
#include <QtEndian>

#include <algorithm>

// Drives one drill through judgements, pauses, F3, OK and clock ticks, and compares its state with
// what the fake window shows. A fresh rig is built before each test function or data row, and the
// judging tests then load three questions with question 2 forced on screen. Order matters: random
// draws are scripted before the event that uses them, Enter or OK passes the verdict, and
// pauseTick() carries it out once the pause is long enough. The tests near the end check
// NormalizeAnswer alone, then through whole question files, from raw bytes to the feedback and the
// stored answer on screen.
class TestJudging : public QObject {
    Q_OBJECT

private slots:
    void init();

    void judgementOutcome_data();
    void judgementOutcome();
    void extraPoints_data();
    void extraPoints();
    void pauseEnd_data();
    void pauseEnd();
    void wrongAnswerInNormalNeedsRightOneWithoutPoints();
    void enterLockedUntilNextTick();
    void markWhileUnlockedDoesNothing();
    void okJudgesAnyTimeAndLeavesLock_data();
    void okJudgesAnyTimeAndLeavesLock();
    void f3_data();
    void f3();
    void judgementAfterF3RestoresYes();
    void pauseLength_data();
    void pauseLength();
    void waitSecChangedDuringPause();
    void modeChangedDuringPause_data();
    void modeChangedDuringPause();
    void clockStartsAtFirstJudgement_data();
    void clockStartsAtFirstJudgement();
    void clockTick();
    void normalizeAnswer_data();
    void normalizeAnswer();
    void normalizeRealJapaneseText_data();
    void normalizeRealJapaneseText();
    void typedVariantsScore_data();
    void typedVariantsScore();
    void wrongAnswerShowsStoredAnswerAsStored_data();
    void wrongAnswerShowsStoredAnswerAsStored();

private:
    // Three questions, question 2 on screen.
    void start(DrillMode mode);

    // Replaced by init(), so no score, lock, scripted value or question file carries over from one
    // row to the next.
    std::unique_ptr<DrillRig> rig;
};

namespace {
// The numbered form in which a question is first put on screen. A right answer scores while
// Message shows it; the bare "q2" or a feedback text in its place costs the points.
const QString Form2 = expected::questionForm(QStringLiteral("q2"), 2);
// F3 appends this to whatever Message shows, and does so once even when pressed twice.
const QString Note = expected::RepetitionNote;
const QString WrongShowAnswer = expected::WrongShowAnswer;
const QString WrongTryAgain = expected::WrongTryAgain;
// Feedback to a right answer that earns nothing, because Message no longer showed the numbered
// question.
const QString TryNext = expected::TryNext;
// 値段 and 100 after the byte 5C, which a Windows user wrote as ¥100: Shift-JIS.
const QByteArray PriceFile("\x92\x6C\x92\x69\t\x5C"
                           "100\r\n");
// The translated messages of a gettext catalogue (.mo), one line each.
QStringList catalogueLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray mo = file.readAll();
    // Reads four little-endian bytes at a byte offset. An offset too near the end yields 0 instead
    // of a read outside the buffer, so an empty or tiny file fails the magic number check below.
    const auto word = [&mo](qsizetype at) {
        return at + 4 <= mo.size() ? qFromLittleEndian<quint32>(mo.constData() + at) : 0u;
    };
    // The gettext magic number as a little-endian catalogue holds it. A catalogue in the other
    // byte order does not match and gives an empty list, just as an unreadable file does.
    if (word(0) != 0x950412deu)
        return {};
    QStringList lines;
    // In a .mo header the word at 8 is the number of strings and the word at 16 the offset of the
    // table of translations. The original strings have a table of their own, which is not needed
    // here.
    const quint32 count = word(8), table = word(16);
    for (quint32 i = 0; i < count; ++i) {
        // A table entry takes 8 bytes, the length first and then the offset. With the table at
        // 1000, entry 2 has its length at 1016 and its offset at 1020. The cast widens the
        // product, so on a 64-bit build a large index does not wrap at 32 bits.
        const quint32 length = word(table + 8 * qsizetype(i)), offset = word(table + 8 * qsizetype(i) + 4);
        // The offset is widened before the addition for the same reason. One entry reaching past
        // the end discards the lines gathered so far, so the caller sees an empty list and fails
        // instead of testing part of a catalogue.
        if (qsizetype(offset) + length > mo.size())
            return {};
        // Plural forms are NUL-separated.
        const QString text = QString::fromUtf8(mo.mid(offset, length)).replace(QChar(0), u'\n');
        // Normalisation folds a line break into a blank, so splitting first keeps each later check
        // to one line of text. SkipEmptyParts leaves no empty entry in the list.
        lines += text.split(u'\n', Qt::SkipEmptyParts);
    }
    return lines;
}

// Tells whether a code point must have disappeared from normalised text. The list is kept apart
// from NormalizeAnswer on purpose of the check: normalizeRealJapaneseText holds the function's
// output against it.
bool foldedAway(char32_t c)
{
    // The plain blank is exempt from the white space test because single blanks between words
    // stay. U+2016 is listed while U+2225 is not: the two compare as equal, and U+2016 is the one
    // that may not remain.
    return (c >= 0x2010 && c <= 0x2015) || c == 0x2212 || c == 0xFE58 || c == 0xFE63 || c == 0xFF0D
           || c == 0x02DC || c == 0x223C || c == 0x301C || c == 0xFF5E || c == 0x00A5 || c == 0xFFE5
           || (c >= 0x2018 && c <= 0x201F) || c == 0x02BC || c == 0x2016 || c == 0x200B || c == 0xFEFF
           || c == 0x00AD || (QChar::isSpace(c) && c != u' ') || QChar::category(c) == QChar::Other_Control;
}

} // namespace

// Qt Test calls this before each test function and again for each data row. If the temporary
// folder cannot be made, the QVERIFY here keeps that row from running.
void TestJudging::init()
{
    rig = std::make_unique<DrillRig>();
    QVERIFY(rig->folder.isValid());
}

// Brings the rig to the common starting point. A failing QCOMPARE returns only from this helper,
// so the calling test runs on after it, but the row is already recorded as failed.
void TestJudging::start(DrillMode mode)
{
    // pick(2, 3) is 1.5 / 3 = 0.5, the middle of the second third, so the draw lands on question
    // 2. It has to be scripted before the load, which makes that draw.
    rig->random.Values = {DrillRig::pick(2, 3)};
    QCOMPARE(rig->loadFile(QStringLiteral("q.txt"), numberedRecords(3)), LoadOutcome::DrillStarted);
    QCOMPARE(rig->view.Message, Form2);
    // The load runs in the mode the fake window has selected, Normal in a new rig. The mode under
    // test is set afterwards, with question 2 already on screen.
    rig->drill->chooseMode(mode);
}

// `shown` goes into Message before the judgement, since it decides whether a right answer earns
// points. A scoring row expects 6: 1 for the answer plus the scripted 5 extra. `completions`
// serves twice, as the expected DoneCount and as the number of random draws.
void TestJudging::judgementOutcome_data()
{
    QTest::addColumn<DrillMode>("mode");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown"); // Message before the judgement
    QTest::addColumn<QString>("text1");
    QTest::addColumn<QString>("text2");
    QTest::addColumn<Judgement>("verdict");
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("completions");

    const QString right = QStringLiteral("a2");
    const QString answerShown = QStringLiteral("a2"); // after a wrong answer in NORMAL
    // Speedy mode ignores the typed text: "nonsense" still gives MoveOn, Message stays as it was
    // and Answer receives the stored answer. No point is given yet; that happens when the pause
    // ends.
    QTest::addRow("speedy_not_compared")
        << DrillMode::SpeedyCheck << "nonsense" << Form2 << Form2 << "a2" << Judgement::MoveOn << 0 << 0;
    QTest::addRow("speedy_empty_typed")
        << DrillMode::SpeedyCheck << "" << answerShown << answerShown << "a2" << Judgement::MoveOn << 0 << 0;
    QTest::addRow("normal_right_first_try")
        << DrillMode::Normal << right << Form2 << rightFeedback(5) << right << Judgement::MoveOn << 6 << 1;
    QTest::addRow("try_again_right_first_try")
        << DrillMode::TryAgain << right << Form2 << rightFeedback(5) << right << Judgement::MoveOn << 6 << 1;
    QTest::addRow("normal_right_answer_shown")
        << DrillMode::Normal << right << answerShown << TryNext << right << Judgement::MoveOn << 0 << 0;
    // The bare question is what a wrong answer in TryAgain leaves on screen after the pause, so
    // this is the second attempt, which earns nothing.
    QTest::addRow("try_again_right_bare_question")
        << DrillMode::TryAgain << right << "q2" << TryNext << right << Judgement::MoveOn << 0 << 0;
    QTest::addRow("normal_right_after_feedback")
        << DrillMode::Normal << right << rightFeedback(4) << TryNext << right << Judgement::MoveOn << 0 << 0;
    QTest::addRow("normal_wrong") << DrillMode::Normal << "a3" << Form2 << WrongShowAnswer << "a3"
                                  << Judgement::AskAgain << 0 << 0;
    QTest::addRow("normal_empty_is_wrong")
        << DrillMode::Normal << "" << Form2 << WrongShowAnswer << "" << Judgement::AskAgain << 0 << 0;
    // A wrong answer is judged the same whether the question or its answer is on screen; Message
    // matters only to right answers.
    QTest::addRow("normal_wrong_while_reviewing")
        << DrillMode::Normal << "x" << answerShown << WrongShowAnswer << "x" << Judgement::AskAgain << 0 << 0;
    QTest::addRow("try_again_wrong") << DrillMode::TryAgain << "a1" << Form2 << WrongTryAgain << "a1"
                                     << Judgement::AskAgain << 0 << 0;
}

// Judges once with OK and checks what changes immediately. No pause tick follows, so anything that
// belongs to the pause end, such as the next question, must not have happened yet.
void TestJudging::judgementOutcome()
{
    QFETCH(DrillMode, mode);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, text1);
    QFETCH(QString, text2);
    QFETCH(Judgement, verdict);
    QFETCH(int, points);
    QFETCH(int, completions);

    start(mode);
    // Sets the view's text and also reports the edit to the drill, as the window does.
    rig->editMessage(shown);
    rig->view.Answer = typed;
    // A leftover tick count, so that the 0 checked at the end shows the judgement restarting the
    // pause. edit() replaces the drill with one resumed from the changed state, on the same view.
    rig->edit([](DrillState &s) { s.WaitTicks = 7; });
    rig->random.Values = {DrillRig::extra(5)};
    // Counted from here because the load in start() has already drawn for the first question.
    const int drawsBefore = rig->random.Draws;

    rig->drill->okClicked();

    QCOMPARE(rig->view.Message, text1);
    QCOMPARE(rig->view.Answer, text2);
    QCOMPARE(rig->state().Verdict, verdict);
    QCOMPARE(rig->state().Score, qint64(points));
    QCOMPARE(rig->view.ShownScore, QString::number(points));
    QCOMPARE(rig->state().Pass.DoneCount, completions);
    QCOMPARE(rig->state().Pass.QState.at(2), completions > 0 ? QuestionMark::Done : QuestionMark::Open);
    // Only a scoring judgement draws.
    QCOMPARE(rig->random.Draws - drawsBefore, completions);
    // Judging does not leave the question, even with MoveOn; the pause end does.
    QCOMPARE(rig->state().CurQ, 2);
    QCOMPARE(rig->view.PauseTimer, 1000);
    QCOMPARE(rig->state().WaitTicks, 0);
}

// The draw gives 1 to 7, and 1 and 2 fall below the cut-off and count as no extra points. The rows
// take the middle of an interval through extra() as well as the edges where rounding could shift
// the result.
void TestJudging::extraPoints_data()
{
    QTest::addColumn<double>("u");
    QTest::addColumn<int>("extra");

    QTest::addRow("u0_drawn1_none") << 0.0 << 0;
    QTest::addRow("drawn1_none") << DrillRig::extra(1) << 0;
    QTest::addRow("drawn2_none") << DrillRig::extra(2) << 0;
    QTest::addRow("drawn3_exactly_cutoff_stays") << DrillRig::extra(3) << 3;
    // 2/7 is the lowest u that draws 3. Anything smaller draws at most 2 and gives no extra
    // points.
    QTest::addRow("drawn3_lowest_u") << 2.0 / 7.0 << 3;
    QTest::addRow("drawn4") << DrillRig::extra(4) << 4;
    QTest::addRow("drawn6") << DrillRig::extra(6) << 6;
    QTest::addRow("drawn7") << DrillRig::extra(7) << 7;
    // The largest double below 1 must still draw 7 and not run over to 8.
    QTest::addRow("largest_u_drawn7") << 0.9999999999999999 << 7;
}

void TestJudging::extraPoints()
{
    QFETCH(double, u);
    QFETCH(int, extra);

    start(DrillMode::Normal);
    // Starting from 10 shows that points are added to the score and do not replace it: a drawn 4
    // gives 10 + 1 + 4 = 15, a drawn 2 gives 10 + 1 + 0 = 11.
    rig->edit([](DrillState &s) { s.Score = 10; });
    rig->random.Values = {u};
    rig->answerRightly();

    QCOMPARE(rig->view.Message, rightFeedback(extra));
    QCOMPARE(rig->state().Score, qint64(11 + extra));
    QCOMPARE(rig->view.ShownScore, QString::number(11 + extra));
}

// What the pause end does for each verdict and mode. `right` chooses the typed text; in speedy
// mode, where the text is not compared, false stands for pressing F3 during the pause. Rows that
// move on leave the two texts empty, since the test works out the next question itself.
void TestJudging::pauseEnd_data()
{
    QTest::addColumn<DrillMode>("mode");
    QTest::addColumn<bool>("right");
    QTest::addColumn<bool>("moveOn");
    QTest::addColumn<QString>("text1"); // when the drill stays on the question
    QTest::addColumn<QString>("text2");
    QTest::addColumn<bool>("text2Selected");
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("completions");

    // Each judgement is made with Enter; right answers score 1 + 0 first.
    QTest::addRow("yes_normal_next") << DrillMode::Normal << true << true << QString() << QString() << false
                                     << 1 << 1;
    QTest::addRow("yes_try_again_next")
        << DrillMode::TryAgain << true << true << QString() << QString() << false << 1 << 1;
    QTest::addRow("yes_speedy_point_and_next")
        << DrillMode::SpeedyCheck << true << true << QString() << QString() << false << 1 << 1;
    // Normal shows the stored answer and keeps the wrong one, marked, so that the next keystroke
    // replaces it.
    QTest::addRow("no_normal_shows_answer_kept_one_selected") << DrillMode::Normal << false << false << "a2"
                                                              << "typed" << true << 0 << 0;
    // TryAgain gives nothing away: the question returns without its number and the answer box is
    // emptied, so there is nothing to mark.
    QTest::addRow("no_try_again_bare_question") << DrillMode::TryAgain << false << false << "q2"
                                                << "" << false << 0 << 0;
    // A question marked in speedy mode is left without a point and stays open, so a later draw can
    // give it again.
    QTest::addRow("no_speedy_marked_next_stays_open")
        << DrillMode::SpeedyCheck << false << true << QString() << QString() << false << 0 << 0;
}

// Judges with Enter, lets one tick end the pause and checks where the drill went. It relies on a
// new drill's wait being short enough for the first tick to end it.
void TestJudging::pauseEnd()
{
    QFETCH(DrillMode, mode);
    QFETCH(bool, right);
    QFETCH(bool, moveOn);
    QFETCH(QString, text1);
    QFETCH(QString, text2);
    QFETCH(bool, text2Selected);
    QFETCH(int, points);
    QFETCH(int, completions);

    start(mode);
    // A right answer in Normal or TryAgain uses 0.5 / 7 for the extra points, which gives none,
    // and then 0.25 for the next question. Speedy mode makes no draw at the judgement, so its next
    // question comes from the first value. Both values lie in the lower half and so pick the first
    // of two open questions.
    rig->random.Values = {DrillRig::extra(1), DrillRig::pick(1, 2)};
    rig->typeAndEnter(right ? QStringLiteral("a2") : QStringLiteral("typed"));
    if (mode == DrillMode::SpeedyCheck && !right) {
        // With F3 all three questions stay open, so the next draw needs a value made for three.
        // Assigning the list drops the two unused values; 0.5 picks question 2 again.
        rig->random.Values = {DrillRig::pick(2, 3)};
        rig->drill->markForRepeat();
    }
    // Enter set the lock, and F3 leaves it set; the tick below is what releases it.
    QCOMPARE(rig->state().KeyLock, LockState::Lock);

    rig->drill->pauseTick();

    QCOMPARE(rig->view.PauseTimer, 0);
    QCOMPARE(rig->state().KeyLock, LockState::Unlock);
    QCOMPARE(rig->state().Score, qint64(points));
    QCOMPARE(rig->state().Pass.DoneCount, completions);
    QCOMPARE(rig->view.AnswerSelected, text2Selected);
    if (moveOn) {
        // After a completion of 2 the open ones are 1 and 3; otherwise all three.
        const int next = completions > 0 ? 1 : 2;
        QCOMPARE(rig->state().CurQ, next);
        QCOMPARE(rig->view.Message, rig->drill->numberedQuestion(next));
        QVERIFY(rig->view.Answer.isEmpty());
        // A completed question brings the counter to 2. A question marked with F3 leaves it at 1,
        // although a question is presented again.
        QCOMPARE(rig->view.AskedCounter,
                 completions > 0 ? expected::askedCounter(2) : expected::askedCounter(1));
        // One write from the first presentation and one from this one. When the drill stays on the
        // question, the first remains the only one.
        QCOMPARE(rig->view.AskedCounterWrites, 2);
    } else {
        QCOMPARE(rig->state().CurQ, 2);
        QCOMPARE(rig->view.Message, text1);
        QCOMPARE(rig->view.Answer, text2);
        QCOMPARE(rig->view.AskedCounterWrites, 1);
    }
}

// Follows one question in Normal through two wrong answers and a right one. Once the answer has
// been shown, the right answer only releases the drill: it earns no points and leaves the question
// open.
void TestJudging::wrongAnswerInNormalNeedsRightOneWithoutPoints()
{
    start(DrillMode::Normal);
    rig->typeAndEnter(QStringLiteral("a9"));
    QCOMPARE(rig->view.Message, WrongShowAnswer);
    // The typed answer is marked at the pause end, not at the judgement.
    QVERIFY(!rig->view.AnswerSelected);
    rig->drill->pauseTick();
    QCOMPARE(rig->view.Message, QStringLiteral("a2"));
    QCOMPARE(rig->view.Answer, QStringLiteral("a9"));
    QVERIFY(rig->view.AnswerSelected);

    // Another wrong one keeps the drill on the question.
    rig->typeAndEnter(QStringLiteral("a8"));
    rig->drill->pauseTick();
    QCOMPARE(rig->view.Message, QStringLiteral("a2"));
    QCOMPARE(rig->view.Answer, QStringLiteral("a8"));
    QVERIFY(rig->view.AnswerSelected);

    // Only the draw for the next question will need a value, since a right answer without points
    // draws nothing. All three questions are open, so 0.5 of 3 picks question 2.
    rig->random.Values = {DrillRig::pick(2, 3)};
    rig->typeAndEnter(QStringLiteral("a2"));
    QCOMPARE(rig->view.Message, TryNext);
    rig->drill->pauseTick();
    QCOMPARE(rig->state().Score, 0);
    QCOMPARE(rig->state().Pass.DoneCount, 0);
    // Still open: the pass-start draw may give it again, and does here.
    QCOMPARE(rig->state().CurQ, 2);
    QCOMPARE(rig->view.Message, Form2);
    QCOMPARE(rig->view.AskedCounter, expected::askedCounter(2));
}

// Enter judges and locks itself, and any pause tick unlocks it, not just the last one. So a key
// held down judges at most once per tick.
void TestJudging::enterLockedUntilNextTick()
{
    start(DrillMode::Normal);
    // A wait of 3 leaves the pause running after two ticks, so the next Enter falls inside the
    // pause and must restart it.
    rig->drill->changeWaitSec(QString::number(3));
    rig->typeAndEnter(QStringLiteral("a9"));
    QCOMPARE(rig->state().KeyLock, LockState::Lock);
    QCOMPARE(rig->view.Message, WrongShowAnswer);

    rig->drill->pauseTick();
    // Overwrites the feedback, so that finding it again below proves a second judgement and not a
    // leftover text.
    rig->editMessage(QStringLiteral("edited"));
    rig->drill->pauseTick(); // WaitTicks 2
    QCOMPARE(rig->state().KeyLock, LockState::Unlock);
    rig->typeAndEnter(QStringLiteral("a9"));
    QCOMPARE(rig->state().WaitTicks, 0);
    QCOMPARE(rig->view.Message, WrongShowAnswer);

    // Held down: no further judgement until the next tick.
    rig->view.Recording = true;
    // editMessage() writes the view's field directly and not through setMessage(), so this edit
    // leaves no entry in the log that is checked below.
    rig->editMessage(QStringLiteral("edited again"));
    rig->typeAndEnter(QStringLiteral("a2"));
    rig->typeAndEnter(QStringLiteral("a2"));
    // The right answer typed twice under the lock must cause no write at all, not even a rewrite
    // of the same text.
    QVERIFY(rig->view.Log.empty());
    QCOMPARE(rig->view.Message, QStringLiteral("edited again"));
    QCOMPARE(rig->state().Verdict, Judgement::AskAgain);

    rig->drill->pauseTick();
    QCOMPARE(rig->state().KeyLock, LockState::Unlock);
    QCOMPARE(rig->state().WaitTicks, 1);
    // The right answer is now judged, but Message holds the edited text and not the numbered
    // question, hence TryNext and no points.
    rig->typeAndEnter(QStringLiteral("a2"));
    QCOMPARE(rig->view.Message, TryNext);
    QCOMPARE(rig->state().WaitTicks, 0);
    QCOMPARE(rig->state().KeyLock, LockState::Lock);
}

// F3 in speedy mode before any judgement: there is no verdict to change, so neither the view nor
// the lock, verdict and tick count may change.
void TestJudging::markWhileUnlockedDoesNothing()
{
    start(DrillMode::SpeedyCheck);
    rig->view.Recording = true;
    // A copy, not a reference, since it is compared with the live state after the key press.
    const DrillState before = rig->state();
    rig->drill->markForRepeat();
    QVERIFY(rig->view.Log.empty());
    QCOMPARE(rig->state().KeyLock, before.KeyLock);
    QCOMPARE(rig->state().Verdict, before.Verdict);
    QCOMPARE(rig->state().WaitTicks, before.WaitTicks);
}

void TestJudging::okJudgesAnyTimeAndLeavesLock_data()
{
    QTest::addColumn<bool>("locked");
    QTest::addRow("unlocked") << false;
    QTest::addRow("locked_during_pause") << true;
}

// OK neither looks at the Enter lock nor changes it: it judges in both rows and leaves the lock as
// found. It does restart the pause.
void TestJudging::okJudgesAnyTimeAndLeavesLock()
{
    QFETCH(bool, locked);

    start(DrillMode::Normal);
    // Long enough for the single tick of the unlocked row to release Enter without ending the
    // pause.
    rig->drill->changeWaitSec(QString::number(5));
    rig->typeAndEnter(QStringLiteral("a9"));
    if (!locked)
        rig->drill->pauseTick(); // the pause runs on, Enter is free again
    const LockState lock = rig->state().KeyLock;
    QCOMPARE(lock, locked ? LockState::Lock : LockState::Unlock);
    // Removes the first feedback, so that the text checked below can only come from OK.
    rig->editMessage(QStringLiteral("anything"));

    rig->view.Answer = QStringLiteral("a7");
    rig->drill->okClicked();

    // The lock must be as before in both rows. In the unlocked row the tick count also goes from 1
    // back to 0.
    QCOMPARE(rig->state().KeyLock, lock);
    QCOMPARE(rig->view.Message, WrongShowAnswer);
    QCOMPARE(rig->view.PauseTimer, 1000);
    QCOMPARE(rig->state().WaitTicks, 0);
}

// F3 marks a question only in speedy mode, after Enter and before the next tick. Each row without
// a mark breaks one of these conditions; OK, for example, judges without setting the lock that F3
// depends on.
void TestJudging::f3_data()
{
    QTest::addColumn<DrillMode>("mode");
    QTest::addColumn<bool>("byEnter");
    QTest::addColumn<bool>("tickFirst");
    QTest::addColumn<int>("presses");
    QTest::addColumn<bool>("marks");

    QTest::addRow("speedy_after_enter_marks") << DrillMode::SpeedyCheck << true << false << 1 << true;
    QTest::addRow("speedy_second_press_adds_nothing") << DrillMode::SpeedyCheck << true << false << 2 << true;
    QTest::addRow("speedy_after_ok_no_effect") << DrillMode::SpeedyCheck << false << false << 1 << false;
    QTest::addRow("speedy_after_tick_no_effect") << DrillMode::SpeedyCheck << true << true << 1 << false;
    QTest::addRow("normal_no_effect") << DrillMode::Normal << true << false << 1 << false;
    QTest::addRow("try_again_no_effect") << DrillMode::TryAgain << true << false << 1 << false;
}

void TestJudging::f3()
{
    QFETCH(DrillMode, mode);
    QFETCH(bool, byEnter);
    QFETCH(bool, tickFirst);
    QFETCH(int, presses);
    QFETCH(bool, marks);

    start(mode);
    // Keeps the pause running in the row that ticks first, so F3 fails there because of the
    // released lock and not because the question has changed.
    rig->drill->changeWaitSec(QString::number(3));
    rig->view.Answer = QStringLiteral("a2");
    if (byEnter)
        rig->drill->enterPressed();
    else
        rig->drill->okClicked();
    if (tickFirst)
        rig->drill->pauseTick();
    // Read after the judgement, since its feedback differs by mode; the checks below need only the
    // text before F3 and whether the note was added.
    const QString shown = rig->view.Message;
    const Judgement verdict = rig->state().Verdict;

    for (int i = 0; i < presses; ++i)
        rig->drill->markForRepeat();

    if (marks) {
        QCOMPARE(rig->state().Verdict, Judgement::AskAgain);
        // The note is expected exactly once, also in the row with two presses.
        QCOMPARE(rig->view.Message, shown + Note);
    } else {
        QCOMPARE(rig->state().Verdict, verdict);
        QCOMPARE(rig->view.Message, shown);
    }
}

// A new judgement during the pause overrides an F3 mark: the verdict returns to MoveOn, and the
// question is completed with its point at the pause end.
void TestJudging::judgementAfterF3RestoresYes()
{
    start(DrillMode::SpeedyCheck);
    rig->drill->changeWaitSec(QString::number(2));
    rig->typeAndEnter(QString());
    rig->drill->markForRepeat();
    rig->drill->pauseTick();
    QCOMPARE(rig->state().Verdict, Judgement::AskAgain);

    rig->drill->okClicked();
    QCOMPARE(rig->state().Verdict, Judgement::MoveOn);
    QCOMPARE(rig->state().WaitTicks, 0);
    // Speedy judging does not write Message, so the note stays on screen although the mark no
    // longer counts. The verdict decides, not the text.
    QCOMPARE(rig->view.Message, Form2 + Note);

    // The question will be completed, which leaves 1 and 3 open; 0.25 of 2 picks question 1. Two
    // ticks are needed because OK set the count back to 0 and the wait is 2.
    rig->random.Values = {DrillRig::pick(1, 2)};
    rig->drill->pauseTick();
    rig->drill->pauseTick();
    QCOMPARE(rig->state().Score, 1);
    QCOMPARE(rig->state().Pass.DoneCount, 1);
    QCOMPARE(rig->state().CurQ, 1);
}

// The pause ends at the tick that brings the count to the wait or beyond. The count rises before
// it is compared, so a wait of 0 still takes one tick, like a wait of 1.
void TestJudging::pauseLength_data()
{
    QTest::addColumn<int>("waitSec");
    QTest::addColumn<int>("ticks");

    QTest::addRow("zero_first_tick") << 0 << 1;
    QTest::addRow("one_first_tick") << 1 << 1;
    QTest::addRow("three_third_tick") << 3 << 3;
    QTest::addRow("ten_tenth_tick") << 10 << 10;
}

void TestJudging::pauseLength()
{
    QFETCH(int, waitSec);
    QFETCH(int, ticks);

    start(DrillMode::Normal);
    rig->drill->changeWaitSec(QString::number(waitSec));
    rig->typeAndEnter(QStringLiteral("a9"));
    // Runs the ticks before the last one. With a wait of 3 the pause must survive two ticks, with
    // feedback unchanged but Enter already free; with 0 or 1 the loop does not run.
    for (int t = 1; t < ticks; ++t) {
        rig->drill->pauseTick();
        QCOMPARE(rig->view.PauseTimer, 1000);
        QCOMPARE(rig->view.Message, WrongShowAnswer);
        QCOMPARE(rig->state().KeyLock, LockState::Unlock);
    }
    rig->drill->pauseTick();
    // The end of the pause leaves the count standing; the next judgement sets it back to 0.
    QCOMPARE(rig->state().WaitTicks, ticks);
    QCOMPARE(rig->view.PauseTimer, 0);
    QCOMPARE(rig->view.Message, QStringLiteral("a2"));
}

void TestJudging::waitSecChangedDuringPause()
{
    start(DrillMode::Normal);
    rig->drill->changeWaitSec(QString::number(5));
    rig->typeAndEnter(QStringLiteral("a9"));
    rig->drill->pauseTick();
    rig->drill->pauseTick();
    QCOMPARE(rig->view.PauseTimer, 1000);
    rig->drill->changeWaitSec(QString::number(2)); // takes effect at the next tick
    // The count goes from 2 to 3 while the wait is now 2. The test for the end must therefore be
    // "at least" and not "equal", or this pause would never stop.
    rig->drill->pauseTick();
    QCOMPARE(rig->view.PauseTimer, 0);
    QCOMPARE(rig->view.Message, QStringLiteral("a2"));
}

// The verdict is fixed at the judgement, but the mode in force at the pause end decides what is
// done with it. `score` and `completions` show that points are neither lost nor given twice when
// the two modes differ.
void TestJudging::modeChangedDuringPause_data()
{
    QTest::addColumn<DrillMode>("judgedIn");
    QTest::addColumn<bool>("right");
    QTest::addColumn<DrillMode>("switchTo");
    QTest::addColumn<QString>("text1");
    QTest::addColumn<int>("score");
    QTest::addColumn<int>("completions");

    QTest::addRow("normal_wrong_then_try_again")
        << DrillMode::Normal << false << DrillMode::TryAgain << "q2" << 0 << 0;
    QTest::addRow("try_again_wrong_then_normal")
        << DrillMode::TryAgain << false << DrillMode::Normal << "a2" << 0 << 0;
    QTest::addRow("normal_wrong_then_speedy_moves_on")
        << DrillMode::Normal << false << DrillMode::SpeedyCheck << expected::questionForm("q1", 1) << 0 << 0;
    // The scored question is not completed a second time at the pause end.
    QTest::addRow("normal_scored_then_speedy_no_double")
        << DrillMode::Normal << true << DrillMode::SpeedyCheck << expected::questionForm("q1", 1) << 1 << 1;
    // In speedy mode the point waits for the pause end, and only speedy mode gives it there. After
    // the switch to Normal the drill moves on and question 2 stays open without a point.
    QTest::addRow("speedy_then_normal_no_point")
        << DrillMode::SpeedyCheck << true << DrillMode::Normal << expected::questionForm("q1", 1) << 0 << 0;
}

void TestJudging::modeChangedDuringPause()
{
    QFETCH(DrillMode, judgedIn);
    QFETCH(bool, right);
    QFETCH(DrillMode, switchTo);
    QFETCH(QString, text1);
    QFETCH(int, score);
    QFETCH(int, completions);

    start(judgedIn);
    rig->random.Values = {DrillRig::extra(1), DrillRig::pick(1, 2)};
    rig->typeAndEnter(right ? QStringLiteral("a2") : QStringLiteral("a9"));
    // Only a right answer in Normal has completed question 2 and needs the values for two open
    // questions. Otherwise three are open, and 0.5 / 3 picks question 1; rows that stay on the
    // question do not draw.
    if (judgedIn == DrillMode::SpeedyCheck || !right)
        rig->random.Values = {DrillRig::pick(1, 3)};
    // Must come between the judgement and the tick, as the pause end reads the mode afresh.
    rig->drill->chooseMode(switchTo);
    rig->drill->pauseTick();

    QCOMPARE(rig->view.Message, text1);
    QCOMPARE(rig->state().Score, qint64(score));
    QCOMPARE(rig->state().Pass.DoneCount, completions);
    QCOMPARE(rig->state().Pass.QState.at(2), completions > 0 ? QuestionMark::Done : QuestionMark::Open);
}

void TestJudging::clockStartsAtFirstJudgement_data()
{
    QTest::addColumn<DrillMode>("mode");
    QTest::addColumn<QString>("typed");

    QTest::addRow("normal_right") << DrillMode::Normal << "a2";
    QTest::addRow("normal_wrong") << DrillMode::Normal << "x";
    QTest::addRow("try_again_wrong") << DrillMode::TryAgain << "x";
    QTest::addRow("speedy") << DrillMode::SpeedyCheck << "";
}

// Loading leaves the clock stopped; the first judgement starts it in any mode, whether right or
// wrong.
void TestJudging::clockStartsAtFirstJudgement()
{
    QFETCH(DrillMode, mode);
    QFETCH(QString, typed);

    start(mode);
    QCOMPARE(rig->view.Clock, 0);
    // Switched on after the load, so that the first log entry belongs to the judgement.
    rig->view.Recording = true;
    rig->typeAndEnter(typed);
    QCOMPARE(rig->view.Clock, 1000);
    // The clock is started before anything else of the judgement happens.
    QVERIFY(!rig->view.Log.empty());
    QCOMPARE(rig->view.Log.front().kind, ViewCall::Clock);

    // A later judgement finds it running and leaves it.
    rig->drill->pauseTick();
    // Drops the first start and the writes of the pause end. A second start would leave the
    // interval at 1000 unnoticed, so only the log can show it.
    rig->view.Log.clear();
    rig->typeAndEnter(typed);
    QCOMPARE(rig->view.Clock, 1000);
    for (const ViewCall &call : rig->view.Log)
        QVERIFY(call.kind != ViewCall::Clock);
}

// Ticks are counted as they arrive: no judgement has started the clock here, and both still reach
// the state and the display.
void TestJudging::clockTick()
{
    start(DrillMode::Normal);
    rig->drill->clockTick();
    rig->drill->clockTick();
    QCOMPARE(rig->state().ElapsedSec, 2);
    QCOMPARE(rig->view.ShownElapsed, QStringLiteral("2"));
}

// The form in which stored and typed answers are compared: case, width and look-alike signs are
// folded, blanks are trimmed and joined, invisible code points are dropped. Differences that
// change a Japanese word, such as kana type or voicing, must survive.
void TestJudging::normalizeAnswer_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("normalized");

    QTest::addRow("plain") << "Paris"
                           << "paris";
    QTest::addRow("empty") << ""
                           << "";
    QTest::addRow("only_blanks") << " \u3000 "
                                 << "";
    QTest::addRow("blanks_trimmed_and_folded") << "  New   York  "
                                               << "new york";
    QTest::addRow("ideographic_spaces") << "\u3000ringo\u3000\u3000no ki\u3000"
                                        << "ringo no ki";
    QTest::addRow("tab_is_a_blank") << "\ta\t\tb\t"
                                    << "a b";
    // Vertical tab, form feed, line breaks and U+0085 are control characters as well as white
    // space. They must count as blanks before controls are dropped, or words on either side of one
    // would run together.
    QTest::addRow("every_white_space_a_blank") << "\u00A0a\u1680b\u2028c\u2029d\u0085e\x0B\x0C\r\n"
                                               << "a b c d e";
    QTest::addRow("invisible_code_points_dropped") << "\u200Ba\u200C\u200D\u2060b\uFEFF\u00AD\u034F"
                                                   << "ab";
    QTest::addRow("bidirectional_controls_dropped") << "\u202Ea\u202C\u200E\u200F\u061C\u2066b\u2069"
                                                    << "ab";
    QTest::addRow("variation_selectors_dropped") << "\u845B\U000E0100\u8FBB\uFE00"
                                                 << "\u845B\u8FBB";
    QTest::addRow("control_characters_dropped") << QStringLiteral("a\x01\x1A\x1B\x7F\u0080\u009Fb") << "ab";
    // Dropping the invisible code point brings two blanks together, so blanks have to be joined
    // after it is gone.
    QTest::addRow("invisible_between_blanks_one_blank") << "a \u200B b"
                                                        << "a b";
    // The zero width space separates a kana from its combining voiced mark. It has to go before
    // composition, or the two would not join into one character.
    QTest::addRow("invisible_does_not_block_composition") << "\u304B\u200B\u3099"
                                                          << "\u304C";
    QTest::addRow("full_width_letters_digits") << "ＡＢＣ１２３"
                                               << "abc123";
    QTest::addRow("half_width_katakana") << "ｲﾇ"
                                         << "イヌ";
    // Half-width text writes the voiced mark as a character of its own, so two code points become
    // one here.
    QTest::addRow("half_width_voiced_katakana") << "ｶﾞｯｺｳ"
                                                << "ガッコウ";
    QTest::addRow("hiragana_stays_hiragana") << "いぬ"
                                             << "いぬ";
    QTest::addRow("katakana_stays_katakana") << "イヌ"
                                             << "イヌ";
    QTest::addRow("voiced_stays_voiced") << "が"
                                         << "が";
    QTest::addRow("unvoiced_stays_unvoiced") << "か"
                                             << "か";
    QTest::addRow("wave_dash") << "1\u301C2"
                               << "1~2";
    QTest::addRow("full_width_tilde") << "1\uFF5E2"
                                      << "1~2";
    QTest::addRow("minus_sign") << "\u22125"
                                << "-5";
    QTest::addRow("full_width_hyphen_minus") << "\uFF0D5"
                                             << "-5";
    QTest::addRow("hyphen_minus") << "-5"
                                  << "-5";
    QTest::addRow("dash_family") << "\u2010\u2011\u2012\u2013\u2014\u2015\uFE58\uFE63"
                                 << "--------";
    // These vertical forms become ordinary dashes only through the compatibility step, so dashes
    // must be folded after it.
    QTest::addRow("vertical_dashes_through_nfkc") << "\uFE31\uFE32"
                                                  << "--";
    QTest::addRow("prolonged_sound_mark_untouched") << "\u30B3\u30FC\u30D2\u30FC"
                                                    << "\u30B3\u30FC\u30D2\u30FC";
    QTest::addRow("half_width_prolonged_sound_mark") << "\uFF70"
                                                     << "\u30FC";
    // The compatibility step would split this character into a blank and a combining tilde, so it
    // must be folded before that step, unlike the vertical dashes above.
    QTest::addRow("small_tilde_stays_whole") << "1\u02DC2"
                                             << "1~2";
    QTest::addRow("tilde_operator") << "1\u223C2"
                                    << "1~2";
    // The backslash is the common form because the byte 5C of a Shift-JIS file is read as one,
    // while a user may type either yen sign.
    QTest::addRow("yen_signs_as_backslash") << "\u00A5100\uFFE5"
                                            << "\\100\\";
    QTest::addRow("other_lines_untouched") << "a_b=c|d"
                                           << "a_b=c|d";
    QTest::addRow("kanji") << "林檎"
                           << "林檎";
}

void TestJudging::normalizeAnswer()
{
    QFETCH(QString, text);
    QFETCH(QString, normalized);
    QCOMPARE(NormalizeAnswer(text), normalized);
}

void TestJudging::normalizeRealJapaneseText_data()
{
    QTest::addColumn<QString>("catalogue");
    // Japanese written by Debian's translators, full of kana, long vowels,
    // dashes and full-width forms.
    for (const char *package : {"coreutils", "dpkg", "apt"})
        QTest::addRow("%s", package) << QStringLiteral("/usr/share/locale/ja/LC_MESSAGES/%1.mo").arg(package);
}

// Runs NormalizeAnswer over real text and checks rules that hold for any input, without expected
// results for the single lines.
void TestJudging::normalizeRealJapaneseText()
{
    QFETCH(QString, catalogue);
    // A missing catalogue only skips the row, since it depends on the machine. One that exists but
    // cannot be read fails below.
    if (!QFile::exists(catalogue))
        QSKIP("this package's Japanese catalogue is not installed");
    const QStringList lines = catalogueLines(catalogue);
    QVERIFY2(!lines.isEmpty(), "the catalogue could not be read");

    int longVowels = 0;
    for (const QString &line : lines) {
        const QString once = NormalizeAnswer(line);
        // One normalisation leaves nothing for a second to change, so both
        // sides of a comparison meet in one form.
        QCOMPARE(NormalizeAnswer(once), once);
        // The long vowel mark is a kana: none is lost, the half-width ones join.
        const auto marks = [](const QString &text, QChar mark) { return text.count(mark); };
        // A line with two full-width marks and one half-width mark must end with three full-width
        // ones. Fewer would mean that a mark was dropped or folded into a dash.
        QCOMPARE(marks(once, u'\u30FC'), marks(line, u'\u30FC') + marks(line, u'\uFF70'));
        longVowels += marks(line, u'\u30FC');
        // Works on whole code points, so a character outside the basic plane is not tested as two
        // surrogates.
        for (const uint c : once.toUcs4())
            QVERIFY2(!foldedAway(char32_t(c)),
                     qPrintable(QStringLiteral("U+%1 left in %2").arg(c, 4, 16, QChar(u'0')).arg(once)));
        // Blanks are trimmed at both ends and joined inside. Other white space is already ruled
        // out by foldedAway(), so looking for the plain blank is enough.
        QVERIFY(!once.startsWith(u' ') && !once.endsWith(u' ') && !once.contains(QStringLiteral("  ")));
    }
    // Without this, a catalogue with no long vowel marks would pass the count above by comparing 0
    // with 0.
    QVERIFY2(longVowels > 0, "no long vowel mark in the whole catalogue: not Japanese text");
}

// The same folding seen from outside: a file is loaded, an answer typed, and the row says whether
// it scores. Rows that expect false guard against folding too much.
void TestJudging::typedVariantsScore_data()
{
    // The whole question file, one record, and what the user types for it.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("scores");
    // Wraps one stored answer in a one-record file. Rows that depend on exact bytes, such as
    // Shift-JIS or a stray tab, write the file themselves.
    const auto utf8 = [](const QString &stored) {
        return questionFileBytes({{QStringLiteral("q"), stored}});
    };

    QTest::addRow("case") << utf8("Tokyo") << "tOKYO" << true;
    QTest::addRow("full_width_typed") << utf8("Tokyo") << "Ｔｏｋｙｏ" << true;
    QTest::addRow("blanks_around_stored") << utf8(" ringo ") << "ringo" << true;
    QTest::addRow("tilde_forms") << utf8("1\u301C2") << "1\uFF5E2" << true;
    QTest::addRow("minus_forms") << utf8("\u22121") << "-1" << true;
    QTest::addRow("katakana_for_hiragana") << utf8("いぬ") << "イヌ" << false;
    QTest::addRow("unvoiced_for_voiced") << utf8("がっこう") << "かっこう" << false;
    QTest::addRow("inner_blank_missing") << utf8("New York") << "NewYork" << false;

    // What spreadsheets and editors leave in a file, which nobody can type.
    QTest::addRow("trailing_tab_of_spreadsheet_export") << QByteArray("q\tringo\t\r\n") << "ringo" << true;
    QTest::addRow("tab_inside_typed_as_blank") << QByteArray("q\tNew\tYork\r\n") << "new york" << true;
    // Two records, so that the mark follows the last answer of a longer file; the test always
    // draws the last record.
    QTest::addRow("end_of_file_mark_glued_to_last_answer")
        << QByteArray("p\tpen\r\nq\thon\x1A") << "hon" << true;
    QTest::addRow("zero_width_space_inside") << utf8("ring\u200Bo") << "ringo" << true;
    QTest::addRow("byte_order_mark_inside") << utf8("rin\uFEFFgo") << "ringo" << true;
    QTest::addRow("soft_hyphen") << utf8("ap\u00ADple") << "apple" << true;
    QTest::addRow("control_character_inside") << QByteArray("q\tri\x01ngo\x7F\r\n") << "ringo" << true;
    QTest::addRow("word_joiner_and_bidirectional_marks") << utf8("\u200Fab\u2060c\u202C") << "abc" << true;
    QTest::addRow("variation_selector") << utf8("\u845B\U000E0100") << "\u845B" << true;
    QTest::addRow("invisible_typed_not_stored") << utf8("ringo") << "\u200Bri\u00ADngo\uFEFF" << true;
    QTest::addRow("no_break_space_typed_for_blank") << utf8("New York") << "New\u00A0York" << true;
    // The invisible character is dropped and leaves "newyork", which does not match "new york".
    QTest::addRow("invisible_is_no_blank") << utf8("New York") << "New\u200BYork" << false;

    // Look-alike dashes, tildes and the yen sign, the Shift-JIS ones as CP932 holds them.
    QTest::addRow("hyphen_shift_jis_815d") << QByteArray("q\t1\x81\x5D"
                                                         "2\r\n")
                                           << "1-2" << true;
    QTest::addRow("non_breaking_hyphen") << utf8("1\u20112") << "1-2" << true;
    QTest::addRow("figure_dash") << utf8("1\u20122") << "1-2" << true;
    QTest::addRow("en_dash") << utf8("1\u20132") << "1-2" << true;
    QTest::addRow("em_dash") << utf8("1\u20142") << "1-2" << true;
    QTest::addRow("horizontal_bar_shift_jis_815c") << QByteArray("q\t1\x81\x5C"
                                                                 "2\r\n")
                                                   << "1-2" << true;
    QTest::addRow("full_width_minus_shift_jis_817c") << QByteArray("q\t\x81\x7C"
                                                                   "5\r\n")
                                                     << "-5" << true;
    QTest::addRow("small_em_dash") << utf8("1\uFE582") << "1-2" << true;
    QTest::addRow("small_hyphen_minus") << utf8("1\uFE632") << "1-2" << true;
    // Neither side holds the plain hyphen, so this matches only if both the stored and the typed
    // text are folded.
    QTest::addRow("en_dash_typed_for_em_dash") << utf8("1\u20142") << "1\u20132" << true;
    QTest::addRow("small_tilde") << utf8("1\u02DC2") << "1~2" << true;
    QTest::addRow("tilde_operator") << utf8("1\u223C2") << "1\uFF5E2" << true;
    QTest::addRow("full_width_tilde_shift_jis_8160") << QByteArray("q\t1\x81\x60"
                                                                   "2\r\n")
                                                     << "1~2" << true;
    QTest::addRow("yen_typed_for_shift_jis_5c") << PriceFile << "\u00A5100" << true;
    QTest::addRow("full_width_yen_typed_for_shift_jis_5c") << PriceFile << "\uFFE5100" << true;
    QTest::addRow("backslash_typed_for_shift_jis_5c") << PriceFile << "\\100" << true;
    // The long vowel mark is part of the word and not punctuation, however much it looks like a
    // dash; the next row checks the other direction.
    QTest::addRow("prolonged_sound_mark_not_a_dash") << utf8("コーヒー") << "コ-ヒ-" << false;
    QTest::addRow("dash_not_a_prolonged_sound_mark") << utf8("コ\u2015ヒ\u2015") << "コーヒー" << false;

    // Typographic quotes, as word processors, spreadsheets and phones write
    // them, against the straight ones a keyboard types, each way round.
    const struct {
        // Nine quotes, each paired with the straight one it must equal. Both directions are
        // tested, which makes 18 rows.
        char16_t quote;
        char16_t straight;
    } quotes[] = {{0x2018, '\''}, {0x2019, '\''}, {0x201A, '\''}, {0x201B, '\''}, {0x02BC, '\''},
                  {0x201C, '"'},  {0x201D, '"'},  {0x201E, '"'},  {0x201F, '"'}};
    for (const auto &[quote, straight] : quotes) {
        // One arg() call replaces all three places, so the quote is tested as an apostrophe and as
        // an opening and closing mark: don't 'yes'.
        const auto with = [](QChar q) { return QStringLiteral("don%1t %1yes%1").arg(q); };
        // Padded to four digits for the row name, so 0x2BC appears as 02BC.
        const QString code = QString::number(quote, 16).toUpper().rightJustified(4, u'0');
        QTest::addRow("U+%s_stored_straight_typed", qPrintable(code))
            << utf8(with(quote)) << with(straight) << true;
        QTest::addRow("U+%s_typed_straight_stored", qPrintable(code))
            << utf8(with(straight)) << with(quote) << true;
    }
    QTest::addRow("left_single_typed_for_right") << utf8("don\u2019t") << "don\u2018t" << true;
    // Opening, closing, low and reversed double quotes all meet in one form, so the stored and the
    // typed kind need not agree.
    QTest::addRow("low_double_typed_for_high") << utf8("\u201Cyes\u201D") << "\u201Eyes\u201F" << true;
    // Code page 932 holds four of them; Word writes them into a Shift-JIS file.
    QTest::addRow("quotes_shift_jis_8165_8166")
        << QByteArray("q\t\x81\x65it\x81\x66s\r\n") << "'it's" << true;
    QTest::addRow("quotes_shift_jis_8167_8168")
        << QByteArray("q\t\x81\x67yes\x81\x68\r\n") << "\"yes\"" << true;
    QTest::addRow("straight_quotes_stored_shift_jis_typed")
        << QByteArray("q\t'it's \"yes\"\r\n") << "\u2018it\u2019s \u201Cyes\u201D" << true;
    QTest::addRow("full_width_quotes") << utf8("\uFF07a\uFF07 \uFF02b\uFF02") << "'a' \"b\"" << true;
    QTest::addRow("full_width_quotes_typed") << utf8("'a' \"b\"") << "\uFF07a\uFF07 \uFF02b\uFF02" << true;
    // The Japanese brackets and the CJK quotation marks are typed as they are.
    QTest::addRow("corner_brackets_not_quotes") << utf8("「yes」") << "\"yes\"" << false;
    QTest::addRow("quotes_not_corner_brackets") << utf8("\"yes\"") << "「yes」" << false;
    QTest::addRow("white_corner_brackets_not_quotes") << utf8("『yes』") << "\"yes\"" << false;
    QTest::addRow("quotes_not_white_corner_brackets") << utf8("\"yes\"") << "『yes』" << false;
    QTest::addRow("corner_brackets_not_single_quotes") << utf8("「yes」") << "'yes'" << false;
    QTest::addRow("cjk_quotation_marks_not_quotes") << utf8("\u301Dyes\u301F") << "\"yes\"" << false;
    QTest::addRow("quotes_not_cjk_quotation_marks") << utf8("\"yes\"") << "\u301Dyes\u301F" << false;
    QTest::addRow("cjk_reversed_quotation_mark_not_a_quote")
        << utf8("\u301Dyes\u301E") << "\u201Cyes\u201D" << false;
    QTest::addRow("corner_brackets_typed_as_stored") << utf8("「yes」") << "「yes」" << true;

    // The parallel sign: code page 932 reads 81 61 as U+2225, other systems
    // read JIS's character, and their input methods type it, as U+2016.
    QTest::addRow("parallel_shift_jis_8161_double_vertical_line_typed") << QByteArray("q\tAB\x81\x61"
                                                                                      "CD\r\n")
                                                                        << "AB\u2016CD" << true;
    QTest::addRow("parallel_shift_jis_8161_typed_as_stored") << QByteArray("q\tAB\x81\x61"
                                                                           "CD\r\n")
                                                             << "AB\u2225CD" << true;
    QTest::addRow("double_vertical_line_stored_parallel_typed") << utf8("AB\u2016CD") << "AB\u2225CD" << true;
    QTest::addRow("parallel_stored_double_vertical_line_typed") << utf8("AB\u2225CD") << "AB\u2016CD" << true;
    // The sign is one character, and two bars typed in its place do not match it.
    QTest::addRow("parallel_not_two_bars") << utf8("AB\u2225CD") << "AB||CD" << false;
}

// Takes a row through loading, decoding, the draw and one judgement in Normal, the mode of a new
// rig.
void TestJudging::typedVariantsScore()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, typed);
    QFETCH(bool, scores);

    QVERIFY(writeQuestionFile(rig->folder.path(), QStringLiteral("v.txt"), file));
    rig->drill->chooseFile("v.txt");
    // Draw the last record, then 4 extra points.
    rig->random.Values = {0.99, DrillRig::extra(4)};
    QCOMPARE(rig->load(), LoadOutcome::DrillStarted);
    // Makes sure the record under test is the one on screen; otherwise a row expecting no score
    // could pass for the wrong reason.
    QCOMPARE(rig->state().CurQ, rig->state().TotalQ);
    rig->typeAndEnter(typed);
    QCOMPARE(rig->state().Pass.DoneCount, scores ? 1 : 0);
    QCOMPARE(rig->view.Message, scores ? rightFeedback(4) : WrongShowAnswer);
}

// Normalisation serves the comparison only. After a wrong answer the drill shows the stored text
// unchanged, including characters that typedVariantsScore lets the user leave out.
void TestJudging::wrongAnswerShowsStoredAnswerAsStored_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("shown");

    QTest::addRow("trailing_tab") << QByteArray("q\tringo\t\r\n") << "ringo\t";
    QTest::addRow("end_of_file_mark") << QByteArray("q\thon\x1A") << "hon\x1A";
    QTest::addRow("zero_width_space") << questionFileBytes({{"q", "ring\u200Bo"}}) << "ring\u200Bo";
    // The bytes 81 5C are decoded to U+2015 and shown as that, although the comparison treats it
    // as a hyphen.
    QTest::addRow("horizontal_bar_shift_jis") << QByteArray("q\t1\x81\x5C"
                                                            "2\r\n")
                                              << "1\u20152";
    QTest::addRow("yen_shift_jis_5c") << PriceFile << "\\100";
}

void TestJudging::wrongAnswerShowsStoredAnswerAsStored()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, shown);

    QVERIFY(writeQuestionFile(rig->folder.path(), QStringLiteral("s.txt"), file));
    rig->drill->chooseFile("s.txt");
    // The lowest draw, which picks the file's only record.
    rig->random.Values = {0.0};
    QCOMPARE(rig->load(), LoadOutcome::DrillStarted);
    rig->typeAndEnter(QStringLiteral("wrong"));
    // The stored answer appears at the pause end; until then Message holds the feedback.
    rig->drill->pauseTick();
    QCOMPARE(rig->view.Message, shown);
    QCOMPARE(rig->view.Answer, QStringLiteral("wrong"));
}

QTEST_GUILESS_MAIN(TestJudging)
#include "tst_judging.moc"
