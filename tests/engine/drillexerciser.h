/*
 * Runs a drill beside a small model of its own and stops at the first disagreement. For each
 * event, apply() saves the state, predicts from it whether a question will be completed, drives
 * the drill while the fake window records its writes, and then hands over to followLog() and
 * checkAfter(). followLog() replays the recorded writes in order to advance the model, and
 * checkAfter() compares the drill's final state with the model and the saved state. The first
 * event has to be a Reopen, because that is what sizes the model's tables and loads questions.
 */
#pragma once

// Drives a drill with arbitrary events and checks, after each one, what must
// hold whatever the user does: a question counts at most once per pass and only
// after it was shown in that pass, the score is the sum of the points handed
// out, every draw is an open question, the Enter lock lasts exactly until the
// next tick, the clock runs from the first judgement of a question of the pass
// to its end, and every pass end pays what its time and misses earn, a miss
// being a presentation of the pass left without its question completed.
// Shared by the property test and the fuzzer.

#include "engine/menucommands.h"
#include "engine/normalize.h"
#include "tests/engine/enginetestsupport.h"
#include "tests/support/expectedbonus.h"

#include <QSet>
#include <QStringList>

#include <array>

// A failure reports the event by its number, so the order here decides how a message reads: "event
// 6" is PauseTick. New events belong before Count, which equals the number of events above it and
// calls nothing in the drill when applied.
enum class DrillEvent : quint8 {
    Enter,
    F3,
    Ok,
    ChooseNormal,
    ChooseMemorize,
    ChooseSpeedy,
    PauseTick,
    ClockTick,
    ChangeWaitSec,
    TypeRight,
    TypeWrong,
    TypeVariant,
    EditMessage,
    Reopen,
    Count
};

// One exerciser follows one rig for its whole life, across any number of reopened files. The drill
// must not be driven from elsewhere in between, since score, seconds and completions are counted
// only from events that pass through apply().
class DrillExerciser {
public:
    explicit DrillExerciser(DrillRig &rig) : m_rig(rig) {}

    // Opens a file of `questions` records (1..50) as the reopen command and a
    // new choice in the file list would.
    bool open(int questions) { return apply(DrillEvent::Reopen, quint32(questions - 1)); }

    // Empty as long as every check has held; afterwards it keeps the first failure.
    QString error() const { return m_error; }
    int passEnds() const { return m_passEnds; }
    int scoringJudgements() const { return m_scorings; }
    int speedyCompletions() const { return m_speedyCompletions; }

    // Runs one event and checks it; false once anything broke (see error()).
    bool apply(DrillEvent event, quint32 param)
    {
        // After a failure the model no longer matches the drill, so further events are refused
        // instead of producing follow-up errors.
        if (!m_error.isEmpty())
            return false;
        // Both s and v are references to live objects: they show the old state above the switch
        // and the new state below it. Whatever a later check needs from before the event must
        // therefore go into m_before.
        const DrillState &s = m_rig.state();
        FakeView &v = m_rig.view;
        Drill &d = *m_rig.drill;

        // The values are matched to Snapshot's members by position. Several neighbours share a
        // type, so swapping two of them would still compile and compare the wrong things.
        m_before =
            Snapshot{s.CurQ,    s.AskCount, s.Pass.DoneCount, s.Score,  s.WaitTicks,  s.WaitSec, s.Verdict,
                     s.KeyLock, s.Mode,     v.Message,        v.Answer, v.PauseTimer, v.Clock};
        m_event = event;
        const bool mayJudge =
            event == DrillEvent::Ok || (event == DrillEvent::Enter && s.KeyLock == LockState::Unlock);
        // Predicted before the event runs, because the judgement itself changes the state it
        // depends on. Points are due only if the normalized answers match, the message box still
        // holds exactly the numbered question, and the question is open and was shown in this
        // pass.
        m_expectScoring = mayJudge && s.Mode != DrillMode::SpeedyCheck
                          && NormalizeAnswer(v.Answer) == NormalizeAnswer(answer(s.CurQ))
                          && v.Message == d.numberedQuestion(s.CurQ) && openAndShown(s.CurQ);
        // The tick about to be delivered is counted already, hence the + 1: with WaitSec 3 and
        // WaitTicks 2, 3 >= 3 means this tick ends the pause. With WaitSec 0 the first tick ends
        // it as well.
        m_expectSpeedyCompletion = event == DrillEvent::PauseTick && v.PauseTimer != 0
                                   && s.WaitTicks + 1 >= s.WaitSec && s.Verdict == Judgement::MoveOn
                                   && s.Mode == DrillMode::SpeedyCheck && openAndShown(s.CurQ);
        m_speedyCompleted = false;
        v.Log.clear();
        v.Recording = true;
        bool judged = false;

        switch (event) {
        case DrillEvent::Enter:
            // Has to be read before enterPressed(), which leaves the lock set; read afterwards it
            // would be false for every Enter.
            judged = s.KeyLock == LockState::Unlock;
            d.enterPressed();
            break;
        case DrillEvent::F3:
            d.markForRepeat();
            break;
        case DrillEvent::Ok:
            judged = true;
            d.okClicked();
            break;
        case DrillEvent::ChooseNormal:
            d.chooseMode(DrillMode::Normal);
            break;
        case DrillEvent::ChooseMemorize:
            d.chooseMode(DrillMode::TryAgain);
            break;
        case DrillEvent::ChooseSpeedy:
            d.chooseMode(DrillMode::SpeedyCheck);
            break;
        case DrillEvent::PauseTick:
            if (v.PauseTimer == 0) // a stopped timer does not tick
                break;
            d.pauseTick();
            break;
        case DrillEvent::ClockTick:
            if (v.Clock == 0)
                break;
            d.clockTick();
            // Only ticks delivered to a running clock are counted, so m_seconds is an independent
            // copy of what ElapsedSec must be.
            ++m_seconds;
            break;
        case DrillEvent::ChangeWaitSec: {
            // Covers both limits, a fraction, a full-width digit, a negative number, plain text
            // and nothing at all; a param of 11 picks index 3, the full-width digit. The outcome
            // is not predicted per entry: checkAfter() only demands that WaitSec stays within 0 to
            // 10.
            static const std::array<QString, 8> typed{
                QStringLiteral("0"),  QStringLiteral("1"),  QStringLiteral("2.5"), QStringLiteral("３"),
                QStringLiteral("12"), QStringLiteral("-1"), QStringLiteral("abc"), QString()};
            d.changeWaitSec(typed[param % typed.size()]);
            break;
        }
        case DrillEvent::TypeRight:
            // Typing only fills the answer box. The drill is not called, so the text matters when
            // a later Enter or Ok is judged.
            v.Answer = answer(s.CurQ);
            break;
        case DrillEvent::TypeWrong:
            // Gives "wrong 0" to "wrong 4", none of which equals an answer that writeFile()
            // produces.
            v.Answer = QStringLiteral("wrong %1").arg(param % 5);
            break;
        case DrillEvent::TypeVariant:
            // Full width and extra blanks: the same answer to the user.
            v.Answer = QStringLiteral("\u3000 ")
                       + answer(s.CurQ).toUpper().replace(QLatin1Char(' '), QStringLiteral("\u3000 "))
                       + QLatin1Char(' ');
            break;
        case DrillEvent::EditMessage:
            // As the window reports it: the box's text after the user's edit.
            switch (param % 4) {
            // Puts the exact question back, so that a right answer can score again after one of
            // the other edits spoiled the box.
            case 0:
                v.Message = d.numberedQuestion(s.CurQ);
                break;
            case 1:
                v.Message += QLatin1Char('x');
                break;
            case 2:
                v.Message.clear();
                break;
            default:
                // Reached when param % 4 is 3, which leaves the indexes 3, 7, 11 up to 59. The
                // text may thus belong to the current question, to another one, or to an index
                // past the end of the file, as 59 is for every file size used here.
                v.Message = d.numberedQuestion(int(param % 60));
                break;
            }
            d.messageEdited(v.Message);
            break;
        case DrillEvent::Reopen:
            // Skipped for the very first file, when there is no earlier drill to leave.
            if (m_initialised)
                d.prepareReopen();
            m_initialised = true;
            // open(n) passes n - 1, and the 1 is added back here: 50 becomes 49 and then 50
            // records. Values past the limit wrap, so a param of 50 gives one record.
            if (!writeFile(1 + int(param % MaxQuestions)))
                return false;
            m_rig.reopenWindow(); // the old window is gone, the drill stays
            // Set again after the window was replaced, because followLog() needs the writes made
            // by the load below.
            m_rig.view.Recording = true;
            // Comes before followLog() walks the load's writes, so that the first presentation is
            // booked in an empty model and not in the old file's.
            resetModel();
            if (m_rig.load() != LoadOutcome::DrillStarted)
                return fail(QStringLiteral("the load step did not start the drill"));
            break;
        case DrillEvent::Count:
            break;
        }
        // Recording ends before the checks, so the log holds this event's writes and nothing else.
        v.Recording = false;
        // The order matters: followLog() brings the model up to date and checkAfter() compares
        // against it. If the walk fails, the model may be half updated and the comparison is
        // skipped.
        followLog(judged);
        if (m_error.isEmpty())
            checkAfter(judged);
        return m_error.isEmpty();
    }

private:
    // State of the drill and its window just before the event. CurQ is the question being judged
    // or completed, which a pause end may already have replaced by the next one when the checks
    // run.
    struct Snapshot {
        int CurQ;
        int AskCount;
        int DoneCount;
        qint64 Score;
        int WaitTicks;
        int WaitSec;
        Judgement Verdict;
        LockState KeyLock;
        DrillMode Mode;
        QString Message;
        QString Answer;
        int PauseTimer;
        int Clock;
    };

    // Keeps only the first reason, with the drill's state at that moment. It returns false every
    // time, so a caller can report and leave in one statement.
    bool fail(const QString &why)
    {
        if (m_error.isEmpty()) {
            m_error = QStringLiteral("event %1: %2 (CurQ %3, DoneCount %4, TotalQ %5, Score %6)")
                          .arg(int(m_event))
                          .arg(why)
                          .arg(m_rig.state().CurQ)
                          .arg(m_rig.state().Pass.DoneCount)
                          .arg(m_rig.state().TotalQ)
                          .arg(m_rig.state().Score);
        }
        return false;
    }

    QString answer(int index) const
    {
        // Questions are numbered from 1, so index 0 and anything past the list yield an empty
        // string instead of an out-of-range access.
        return index >= 1 && index < m_rig.state().Answers.size() ? m_rig.state().Answers.at(index)
                                                                  : QString();
    }

    // Starts the model for a new file. The tables get MaxQuestions + 1 slots whatever the file's
    // size, so question numbers 1 to 50 index them directly and slot 0 stays unused.
    void resetModel()
    {
        m_completed.assign(MaxQuestions + 1, false);
        m_presented.assign(MaxQuestions + 1, false);
        m_order.clear();
        m_score = 0;
        m_seconds = 0;
        m_presentations = 0;
    }

    // Starts the next pass over the same file. Unlike resetModel() it leaves m_score alone, since
    // the score carries over from pass to pass.
    void newPass()
    {
        std::fill(m_completed.begin(), m_completed.end(), false);
        std::fill(m_presented.begin(), m_presented.end(), false);
        m_order.clear();
        m_seconds = 0;
        m_presentations = 0;
    }

    qint64 expectedBonus(qint64 misses) const
    {
        return expected::endingBonus(m_rig.state().TotalQ, m_seconds, misses,
                                     m_rig.state().Mode == DrillMode::SpeedyCheck);
    }

    // Meaningful only at a pass end, when every question has been completed once and each
    // completion used up one presentation. With 10 questions and 12 presentations, 2 were left
    // without completion.
    qint64 passMisses() const { return qint64(m_presentations) - m_rig.state().TotalQ; }

    bool openAndShown(int q) const
    {
        // The range test comes first because it guards the table lookups that follow.
        return q >= 1 && q <= m_rig.state().TotalQ && m_presented[static_cast<std::size_t>(q)]
               && !m_completed[static_cast<std::size_t>(q)];
    }

    // Books a completion in the model, whether earned by a judgement or by a pause end; `how`
    // names which one in the message. A refused completion changes nothing in the tables.
    bool complete(int q, const char *how)
    {
        if (q < 1 || q > m_rig.state().TotalQ)
            return fail(QStringLiteral("%1 completed index %2 outside the file").arg(how).arg(q));
        if (!m_presented[static_cast<std::size_t>(q)])
            return fail(QStringLiteral("%1 completed question %2 not shown in this pass").arg(how).arg(q));
        if (m_completed[static_cast<std::size_t>(q)])
            return fail(QStringLiteral("%1 completed question %2 twice in one pass").arg(how).arg(q));
        m_completed[static_cast<std::size_t>(q)] = true;
        m_order.push_back(q);
        return true;
    }

    // Only NextQuestion ends a pass, and it runs from a pause end or a load;
    // F3 may append to a summary already on screen.
    bool isSummary(const ViewCall &c) const
    {
        return (m_event == DrillEvent::PauseTick || m_event == DrillEvent::Reopen)
               && c.kind == ViewCall::Message && c.text.startsWith(expected::AllTried);
    }

    // Walks the drill's writes to the window in order and accounts for each.
    void followLog(bool judged)
    {
        // This is the state after the whole event, while the log entries were written during it. A
        // presentation therefore looks at s.CurQ, the question just drawn, but points go to
        // m_before.CurQ, the question they were earned on.
        const DrillState &s = m_rig.state();
        const std::vector<ViewCall> &log = m_rig.view.Log;
        const bool loading = m_event == DrillEvent::Reopen;
        // Extra points announced by a right-answer message whose score write has not come yet. -1
        // means none is waiting, as 0 is a valid number of extra points.
        int pendingExtra = -1;
        bool skippedLoadScore = false;
        int presentations = 0;
        for (std::size_t k = 0; k < log.size() && m_error.isEmpty(); ++k) {
            const ViewCall &c = log[k];
            switch (c.kind) {
            case ViewCall::Message: {
                if (judged && c.text.startsWith(expected::Right)) {
                    // The number is recovered by building the feedback for each permitted value
                    // and comparing whole texts, so 1 or 2 extra points match nothing and are
                    // reported below.
                    for (int x : {0, 3, 4, 5, 6, 7}) {
                        if (c.text == rightFeedback(x))
                            pendingExtra = x;
                    }
                    if (pendingExtra < 0)
                        fail(QStringLiteral("extra points outside 0, 3..7: %1").arg(c.text));
                }
                if (isSummary(c)) {
                    const qint64 misses = passMisses();
                    if (misses < 0)
                        fail(QStringLiteral("%1 presentations for %2 completions")
                                 .arg(m_presentations)
                                 .arg(s.TotalQ));
                    if (int(m_order.size()) != s.TotalQ)
                        fail(QStringLiteral("pass ended after %1 of %2 completions")
                                 .arg(m_order.size())
                                 .arg(s.TotalQ));
                    // The bonus was written as a score just before this message, so m_score
                    // already contains it here.
                    const QString wanted =
                        expected::summary(misses, m_seconds, expectedBonus(misses), m_score);
                    if (c.text != wanted)
                        fail(QStringLiteral("summary\n%1\nexpected\n%2").arg(c.text, wanted));
                    ++m_passEnds;
                    // Must follow the checks above, which still need the old pass's counts. Writes
                    // later in the log are booked in the new pass.
                    newPass();
                }
                break;
            }
            case ViewCall::AnswerSelected:
                // Only when the correct answer is shown after a wrong one.
                if (m_event != DrillEvent::PauseTick || s.Mode != DrillMode::Normal || k == 0
                    || log[k - 1].kind != ViewCall::Message || log[k - 1].text != answer(s.CurQ)
                    || c.text != m_before.Answer)
                    fail(QStringLiteral("Answer selected, not right after the correct answer was shown"));
                break;
            case ViewCall::AskedCounter: {
                // A write of the question counter stands for one presentation, and an event may
                // cause one at most.
                ++presentations;
                const int q = s.CurQ;
                if (presentations > 1)
                    fail(QStringLiteral("two presentations in one event"));
                else if (q < 1 || q > s.TotalQ)
                    fail(QStringLiteral("drew index %1 outside the file").arg(q));
                else if (m_completed[static_cast<std::size_t>(q)])
                    fail(QStringLiteral("drew question %1, completed in this pass").arg(q));
                else if (k == 0 || log[k - 1].kind != ViewCall::Message
                         || log[k - 1].text != m_rig.drill->numberedQuestion(q))
                    fail(QStringLiteral("question %1 shown without its question form").arg(q));
                // The counter goes up only when the drill moves on: from 4 it becomes 5 after
                // MoveOn and stays 4 after another verdict. A load counts from 1, whatever the
                // previous file had reached.
                const int askBefore = loading ? 1 : m_before.AskCount;
                const int expectedAsk = askBefore + (s.Verdict == Judgement::MoveOn ? 1 : 0);
                if (c.number != expectedAsk || s.AskCount != expectedAsk)
                    fail(QStringLiteral("counter %1, expected Q.%2").arg(c.text).arg(expectedAsk));
                // Marked only after the checks, and within the file's range, so that a bad index
                // cannot reach past the table.
                if (q >= 1 && q <= s.TotalQ)
                    m_presented[static_cast<std::size_t>(q)] = true;
                ++m_presentations;
                break;
            }
            case ViewCall::ShownScore: {
                const qint64 value = c.number;
                const qint64 increase = value - m_score;
                // The first score write of a load is the reset to 0, not a payment. Later ones in
                // the same load have to be accounted for like any other.
                if (loading && !skippedLoadScore) {
                    skippedLoadScore = true;
                    if (value != 0)
                        fail(QStringLiteral("a new drill starts at score %1").arg(value));
                    m_score = 0;
                    break;
                }
                if (pendingExtra >= 0) {
                    // A right answer is worth one point plus the announced extra: 3 extra points
                    // must raise the score by 4, and 0 by 1.
                    if (!judged)
                        fail(QStringLiteral("right-answer points outside a judgement"));
                    else if (increase != 1 + pendingExtra)
                        fail(QStringLiteral("scored %1 for %2 extra points").arg(increase).arg(pendingExtra));
                    else if (complete(m_before.CurQ, "judgement"))
                        ++m_scorings;
                    // Cleared so that one feedback message explains one score write and no more.
                    pendingExtra = -1;
                } else if (k + 1 < log.size() && isSummary(log[k + 1])) {
                    // A score write directly followed by a summary is the pass bonus. This case
                    // has to come before the SPEEDY CHECK one, because a pause end in that mode
                    // can also end the pass, and its bonus would otherwise be taken for a
                    // question's point.
                    const qint64 misses = passMisses();
                    if (increase != expectedBonus(misses))
                        fail(QStringLiteral("pass end paid %1, expected %2")
                                 .arg(increase)
                                 .arg(expectedBonus(misses)));
                } else if (m_event == DrillEvent::PauseTick && s.Mode == DrillMode::SpeedyCheck) {
                    if (increase != 1)
                        fail(QStringLiteral("SPEEDY CHECK pause end paid %1").arg(increase));
                    else if (complete(m_before.CurQ, "pause end")) {
                        ++m_speedyCompletions;
                        m_speedyCompleted = true;
                    }
                } else {
                    fail(QStringLiteral("score moved by %1 with nothing to account for it").arg(increase));
                }
                // Taken over even after a mismatch; the loop stops then anyway, because m_error is
                // set.
                m_score = value;
                break;
            }
            case ViewCall::Progress: {
                // While loading, a count of -1 with the full total is accepted besides the regular
                // one. Every other progress write must equal the completions booked so far, which
                // means a completion's score has to be written before its progress.
                const bool loaderCount = loading && c.number == -1 && c.total == s.TotalQ;
                if (!loaderCount && (c.number != qint64(m_order.size()) || c.total != s.TotalQ))
                    fail(QStringLiteral("progress %1 of %2 after %3 completions")
                             .arg(c.number)
                             .arg(c.total)
                             .arg(m_order.size()));
                break;
            }
            default:
                break;
            }
        }
    }

    // Looks at where the event left the drill, which also catches changes that never reached the
    // window. Each check may call fail() freely, since the first message wins.
    void checkAfter(bool judged)
    {
        const DrillState &s = m_rig.state();
        const FakeView &v = m_rig.view;
        const bool loading = m_event == DrillEvent::Reopen;

        if (s.Pass.DoneCount < 0 || s.Pass.DoneCount > s.TotalQ)
            fail(QStringLiteral("DoneCount %1 of %2").arg(s.Pass.DoneCount).arg(s.TotalQ));
        if (s.Pass.DoneCount != int(m_order.size()))
            fail(QStringLiteral("DoneCount %1 but %2 completions seen")
                     .arg(s.Pass.DoneCount)
                     .arg(m_order.size()));
        // Counts over the whole table, while the loop below compares questions 1 to TotalQ one by
        // one. Together they also rule out a done mark on an entry that is no question.
        if (std::count(s.Pass.QState.begin(), s.Pass.QState.end(), QuestionMark::Done) != s.Pass.DoneCount)
            fail(QStringLiteral("DoneCount %1 but a different number of questions marked done")
                     .arg(s.Pass.DoneCount));
        for (int i = 1; i <= s.TotalQ && m_error.isEmpty(); ++i) {
            if ((s.Pass.QState[static_cast<std::size_t>(i)] == QuestionMark::Done)
                != m_completed[static_cast<std::size_t>(i)])
                fail(QStringLiteral("question %1: QState and the completions disagree").arg(i));
        }
        if (s.Score != m_score)
            fail(QStringLiteral("Score %1, points handed out %2").arg(s.Score).arg(m_score));
        if (v.ShownScore != QString::number(s.Score))
            fail(QStringLiteral("ShownScore %1, Score %2").arg(v.ShownScore).arg(s.Score));
        // newPass() zeroes m_seconds at a summary, so this also requires the drill to have reset
        // its time by the end of that event.
        if (s.ElapsedSec != m_seconds)
            fail(QStringLiteral("ElapsedSec %1, ticks of the running clock %2")
                     .arg(s.ElapsedSec)
                     .arg(m_seconds));
        if (s.WaitSec < 0 || s.WaitSec > 10)
            fail(QStringLiteral("WaitSec %1").arg(s.WaitSec));

        // By default the lock stays as it was, which covers Ok: it judges without touching the
        // lock. Enter leaves it locked even when it was locked before, and any tick of a running
        // pause opens it, not just the last one.
        LockState expectedLock = m_before.KeyLock;
        if (m_event == DrillEvent::Enter)
            expectedLock = LockState::Lock;
        else if ((m_event == DrillEvent::PauseTick && m_before.PauseTimer != 0) || loading)
            expectedLock = LockState::Unlock;
        if (s.KeyLock != expectedLock)
            fail(QStringLiteral("KeyLock %1 after this event")
                     .arg(s.KeyLock == LockState::Lock ? "LOCK" : "UNLOCK"));

        if (judged) {
            // Holds for a judgement during a running pause too: the ticks already counted are
            // dropped and the wait begins again.
            if (v.PauseTimer != 1000 || s.WaitTicks != 0)
                fail(QStringLiteral("a judgement did not start the pause afresh"));
            // Before the first presentation of a pass only its summary can be
            // confirmed, and that belongs to the pass before.
            if (v.Clock != (m_presentations > 0 ? 1000 : 0))
                fail(m_presentations > 0 ? QStringLiteral("the clock is stopped after a judgement")
                                         : QStringLiteral("confirming a summary started the clock"));
            // Compares three views of one fact: the count went up by one, the score rose, and the
            // prediction made before the event said so.
            const bool scored = s.Pass.DoneCount == m_before.DoneCount + 1;
            if (scored != (s.Score > m_before.Score))
                fail(QStringLiteral("completion and points disagree"));
            if (scored != m_expectScoring)
                fail(m_expectScoring
                         ? QStringLiteral("a right first answer to an open question did not score")
                         : QStringLiteral("a judgement scored that must not"));
        } else if (m_event == DrillEvent::Enter) {
            // Here Enter met a closed lock. It may neither write to the window nor restart the
            // pause.
            if (!v.Log.empty() || s.WaitTicks != m_before.WaitTicks)
                fail(QStringLiteral("Enter while locked changed the drill"));
        }

        // Checked after every event, not only PauseTick: for the others the prediction is false,
        // so no completion by a pause end may have been seen.
        if (m_speedyCompleted != m_expectSpeedyCompletion)
            fail(m_expectSpeedyCompletion
                     ? QStringLiteral("a SPEEDY CHECK pause end did not complete its question")
                     : QStringLiteral("a pause end completed a question that must not"));

        if (m_event == DrillEvent::F3) {
            // Judged by the state before the key press. Once the verdict is AskAgain a second F3
            // must do nothing, so the notice is appended to the message once and not twice.
            const bool takes = m_before.Mode == DrillMode::SpeedyCheck && m_before.KeyLock == LockState::Lock
                               && m_before.Verdict != Judgement::AskAgain;
            if (takes
                && (s.Verdict != Judgement::AskAgain
                    || v.Message
                           != m_before.Message + QStringLiteral("     This Question Will Be Appear Again.")))
                fail(QStringLiteral("F3 did not mark the question"));
            if (!takes && (!v.Log.empty() || s.Verdict != m_before.Verdict))
                fail(QStringLiteral("F3 acted outside a locked SPEEDY CHECK pause"));
        }
    }

    // Limits the record count and sizes the model's tables, so the two cannot drift apart.
    static constexpr int MaxQuestions = 50;

    bool writeFile(int questions)
    {
        const QString name = QStringLiteral("drill%1.txt").arg(questions);
        // Comes before the existence check, because a file written earlier still has to be chosen
        // in the drill.
        m_rig.drill->chooseFile(QFile::encodeName(name));
        if (QFile::exists(QDir(m_rig.folder.path()).filePath(name)))
            return true; // the same size always gets the same records
        QList<Record> records;
        // Answers come round every 7 records: in a file of 15, questions 1, 8 and 15 all have
        // "Answer 1". Files of up to 7 records have no repeats.
        for (int i = 1; i <= questions; ++i) {
            // Some answers repeat, so another question's answer can be right too.
            records.append({QStringLiteral("Question %1").arg(i), QStringLiteral("Answer %1").arg(i % 7)});
        }
        if (!writeQuestionFile(m_rig.folder.path(), name, questionFileBytes(records)))
            return fail(QStringLiteral("cannot write %1").arg(name));
        return true;
    }

    // Not owned; the rig has to outlive the exerciser.
    DrillRig &m_rig;
    QString m_error;
    bool m_initialised = false;
    DrillEvent m_event = DrillEvent::Reopen;
    Snapshot m_before{};
    // Both tables are indexed by question number and describe the current pass only.
    std::vector<bool> m_completed;
    std::vector<bool> m_presented;
    // Completed questions of the pass in order. Its length is the model's counterpart of
    // DoneCount.
    std::vector<int> m_order;
    // The score last written to the window, used to work out how much the next write adds.
    qint64 m_score = 0;
    int m_seconds = 0;
    int m_presentations = 0; // of the pass, by the question counter's writes
    // Both predictions are set anew by apply() for each event and compared in checkAfter().
    bool m_expectScoring = false;
    bool m_expectSpeedyCompletion = false;
    bool m_speedyCompleted = false;
    // This and the two totals below run over the exerciser's whole life; neither a new pass nor a
    // new file resets them.
    int m_passEnds = 0;
    int m_scorings = 0;
    int m_speedyCompletions = 0;
};
