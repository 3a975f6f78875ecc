#include "engine/drill.h"

#include "engine/drilltexts.h"
#include "engine/menucommands.h"
#include "engine/normalize.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Extra points: int(Multiplier * u) + Offset, values below the cut-off give none.
constexpr int ExtraMultiplier = 7;
constexpr int ExtraOffset = 1;
constexpr int ExtraCutOff = 3;

// Time bonus of a pass: the first band whose limit (seconds per question) the
// pass stayed below gives its points per question. A time exactly at a limit
// falls into the next band, as an extra-points value exactly at the cut-off
// stays a value.
struct TimeBand {
    int secondsPerQuestion;
    int pointsPerQuestion;
};
constexpr TimeBand TimeBands[] = {{3, 99}, {5, 59}, {8, 15}, {10, 8}, {13, 5}, {15, 3}, {18, 2}};
constexpr int LastBandSecondsPerQuestion = 20; // its bonus depends on the misses
constexpr int PenaltyPerMiss = 3;

// What InitMsgs stores, in ascending order of entry.
const std::pair<int, const QString *> MsgTableTexts[] = {
    {Msg::Right, &drilltext::Right},
    {Msg::WrongTryAgain, &drilltext::WrongTryAgain},
    {Msg::WrongShowAnswer, &drilltext::WrongShowAnswer},
    {Msg::TryNext, &drilltext::TryNext},
    {Msg::PassSummary, &drilltext::PassSummary},
    {Msg::YouGot, &drilltext::YouGot},
    {Msg::ExtraPointsAsBonus, &drilltext::ExtraPointsAsBonus},
};

QString num(qint64 value)
{
    return QString::number(value);
}

} // namespace

Drill::Drill(RandomSource &random, DrillState state) : m_state(std::move(state)), m_random(random) {}

void Drill::attach(DrillView &view)
{
    m_view = &view;
}

void Drill::detach(const DrillView &view)
{
    if (m_view == &view)
        m_view = nullptr;
}

void Drill::chooseFile(const QByteArray &fileName)
{
    m_state.DrillFileName = fileName;
    m_state.FileChosen = FileChoice::Chosen;
}

LoadOutcome Drill::load(DrillMode selected, drillfile::Records records)
{
    m_state.MsgTable = QStringList(Msg::HighestEntry + 1, QString());
    InitMsgs();
    m_state.ElapsedSec = 0;
    m_state.WaitSec = 0;
    m_state.KeyLock = LockState::Unlock;
    chooseMode(selected); // none selected: Mode stays as it is

    if (m_state.FileChosen != FileChoice::Chosen)
        return LoadOutcome::NoFileChosen;

    LoadQuestions(std::move(records));
    m_state.Score = 0; // LoadQuestions has opened the first pass, DoneCount 0
    m_state.AskCount = 1;
    m_view->setScore(m_state.Score);
    NextQuestion();
    return LoadOutcome::DrillStarted;
}

void Drill::InitMsgs()
{
    if (m_state.MsgTable.size() <= Msg::HighestEntry)
        m_state.MsgTable.resize(Msg::HighestEntry + 1);
    for (const auto &[entry, text] : MsgTableTexts)
        m_state.MsgTable[entry] = *text;
}

void Drill::LoadQuestions(drillfile::Records records)
{
    // The window's loader has refused files without records or with more
    // than TotalQ can count.
    m_state.TotalQ = records.count();
    m_view->setQuestionCount(m_state.TotalQ);
    m_state.Pass.start(m_state.TotalQ);
    m_state.Questions = std::move(records.questions);
    m_state.Answers = std::move(records.answers);
}

void Drill::NextQuestion()
{
    if (m_state.TotalQ - m_state.Pass.DoneCount > 0) {
        if (m_state.Pass.DoneCount != 0)
            m_state.CurQ = drawFromPool();
        else
            m_state.CurQ = drawOneTo(m_state.TotalQ);
        ShowQuestion();
    } else {
        endOfPass();
    }
}

void Drill::ShowQuestion()
{
    showMessage(numberedQuestion(m_state.CurQ));
    ++m_state.Pass.Presentations;
    if (m_state.Verdict == Judgement::MoveOn)
        ++m_state.AskCount;
    m_view->setAskedCount(m_state.AskCount);
    m_view->setAnswer(QString());
    m_view->setProgress(m_state.Pass.DoneCount, m_state.TotalQ);
}

void Drill::CheckAnswer()
{
    // The judgement that confirms a pass summary is one of the last pass's
    // question: the new pass's clock waits for a question of its own.
    if (m_state.Pass.presentedAny() && !m_view->clockRunning())
        m_view->startClock();

    if (m_state.Mode == DrillMode::SpeedyCheck) {
        m_view->setAnswer(answerOf(m_state.CurQ));
        m_state.Verdict = Judgement::MoveOn;
        startPause();
        return;
    }

    if (NormalizeAnswer(m_view->answer()) == NormalizeAnswer(answerOf(m_state.CurQ))) {
        if (message() == numberedQuestion(m_state.CurQ) && m_state.Pass.completable(m_state.CurQ)) {
            const int extraPoints = drawExtraPoints();
            showMessage(msg(Msg::Right) + drilltext::ExtraPointsOpen + msg(Msg::YouGot) + num(extraPoints)
                        + msg(Msg::ExtraPointsAsBonus) + drilltext::ExtraPointsClose);
            m_state.Verdict = Judgement::MoveOn;
            m_state.Score += 1 + extraPoints;
            m_view->setScore(m_state.Score);
            m_state.Pass.complete(m_state.CurQ);
            startPause();
        } else {
            showMessage(msg(Msg::TryNext));
            m_state.Verdict = Judgement::MoveOn;
            startPause();
        }
        return;
    }

    m_state.Verdict = Judgement::AskAgain;
    startPause();
    if (m_state.Mode == DrillMode::Normal)
        showMessage(msg(Msg::WrongShowAnswer));
    else if (m_state.Mode == DrillMode::TryAgain)
        showMessage(msg(Msg::WrongTryAgain));
}

void Drill::OnWait()
{
    if (m_state.WaitTicks >= m_state.WaitSec) {
        if (m_state.Verdict == Judgement::MoveOn) {
            if (m_state.Mode == DrillMode::SpeedyCheck && m_state.Pass.completable(m_state.CurQ)) {
                m_state.Score += 1;
                m_view->setScore(m_state.Score);
                m_state.Pass.complete(m_state.CurQ);
            }
            NextQuestion();
        } else if (m_state.Mode == DrillMode::Normal) {
            showMessage(answerOf(m_state.CurQ));
            // The wrong answer stays in the box, ready to be typed over.
            m_view->selectAnswer();
        } else if (m_state.Mode == DrillMode::TryAgain) {
            showMessage(questionOf(m_state.CurQ));
            m_view->setAnswer(QString());
        } else if (m_state.Mode == DrillMode::SpeedyCheck) {
            NextQuestion();
        }
        m_view->stopPauseTimer();
    }
    m_state.KeyLock = LockState::Unlock;
}

void Drill::chooseMode(DrillMode mode)
{
    if (mode != DrillMode::NoValue)
        m_state.Mode = mode;
}

void Drill::okClicked()
{
    CheckAnswer();
}

void Drill::enterPressed()
{
    if (m_state.KeyLock == LockState::Unlock) {
        m_state.KeyLock = LockState::Lock;
        CheckAnswer();
    }
}

void Drill::markForRepeat()
{
    if (m_state.Mode == DrillMode::SpeedyCheck && m_state.KeyLock == LockState::Lock
        && m_state.Verdict != Judgement::AskAgain) {
        m_state.Verdict = Judgement::AskAgain;
        showMessage(message() + drilltext::RepetitionNote);
    }
}

void Drill::pauseTick()
{
    ++m_state.WaitTicks;
    OnWait();
}

void Drill::clockTick()
{
    ++m_state.ElapsedSec;
    m_view->setElapsedSeconds(m_state.ElapsedSec);
}

void Drill::messageEdited(const QString &text)
{
    m_state.EditedMessage = text;
}

void Drill::messageEditsUndone()
{
    m_state.EditedMessage.reset();
}

void Drill::prepareReopen()
{
    m_state.Verdict = Judgement::NoValue;
    m_state.KeyLock = LockState::Unlock;
}

QString Drill::waitSecDefault() const
{
    return menu::waitSecDefault(m_state);
}

QString Drill::changeWaitSec(const QString &typed)
{
    return menu::changeWaitSec(m_state, typed);
}

void Drill::showMessage(const QString &text)
{
    m_state.ShownMessage = text;
    m_state.EditedMessage.reset();
    m_view->setMessage(text);
}

const QString &Drill::message() const
{
    return m_state.EditedMessage ? *m_state.EditedMessage : m_state.ShownMessage;
}

QString Drill::numberedQuestion(int index) const
{
    return questionOf(index) + drilltext::QuestionNumberOpen + num(index) + drilltext::QuestionNumberClose;
}

void Drill::endOfPass()
{
    m_view->stopClock();

    const qint64 n = m_state.TotalQ;
    const qint64 seconds = m_state.ElapsedSec;
    // Every completion of the pass has a presentation of its own.
    const qint64 misses = qint64(m_state.Pass.Presentations) - n;
    m_state.EndBonus = 0; // past the last band
    bool banded = false;
    for (const TimeBand &band : TimeBands) {
        if (seconds < band.secondsPerQuestion * n) {
            m_state.EndBonus = band.pointsPerQuestion * n;
            banded = true;
            break;
        }
    }
    if (!banded && seconds < LastBandSecondsPerQuestion * n)
        m_state.EndBonus = n - PenaltyPerMiss * misses;
    if (m_state.Mode == DrillMode::SpeedyCheck)
        m_state.EndBonus = n;

    m_state.Score += m_state.EndBonus;
    m_view->setScore(m_state.Score);

    showMessage(msg(Msg::PassSummary) + drilltext::MissanswerNomberIs + num(misses) + drilltext::TakingTimeIs
                + num(seconds) + drilltext::YouGotEndingBonus + num(m_state.EndBonus)
                + drilltext::PointsOfEndingBornus + drilltext::TotalScoreIs + num(m_state.Score));

    m_state.ElapsedSec = 0;
    m_state.Pass.start(m_state.TotalQ);
    m_view->startPauseTimer();
    m_state.WaitTicks = 0;

    m_view->setProgress(m_state.Pass.DoneCount, m_state.TotalQ);
}

void Drill::startPause()
{
    m_view->startPauseTimer();
    m_state.WaitTicks = 0;
}

int Drill::drawExtraPoints()
{
    const double u = unitDraw();
    const int value = std::min(int(ExtraMultiplier * u) + ExtraOffset, ExtraMultiplier - 1 + ExtraOffset);
    return value < ExtraCutOff ? 0 : value;
}

double Drill::unitDraw()
{
    const double u = m_random.draw();
    // A source that strays outside [0, 1) must not push an index out of range.
    if (!(u >= 0.0))
        return 0.0;
    return std::min(u, 1.0);
}

int Drill::drawOneTo(int n)
{
    return std::clamp(int(n * unitDraw() + 1), 1, n);
}

int Drill::drawFromPool()
{
    // Every completion marked its question Done at once, so QState already
    // holds what marking each completed question afresh would give.
    return nthOpenQuestion(drawOneTo(m_state.TotalQ - m_state.Pass.DoneCount));
}

int Drill::nthOpenQuestion(int r) const
{
    // Counts open flags a block at a time, in a byte-wide sum the compiler turns
    // into vector compares, and walks single flags only inside the block that
    // holds the r-th one.
    constexpr int Block = 128; // its count still fits a byte
    const QuestionMark *flags = m_state.Pass.QState.data();
    const int last = m_state.TotalQ;
    int remaining = r;
    int i = 1;
    while (i + Block - 1 <= last) {
        unsigned char open = 0;
        for (int k = 0; k < Block; ++k)
            open += flags[i + k] == QuestionMark::Open;
        if (open >= remaining)
            break;
        remaining -= open;
        i += Block;
    }
    for (; i <= last; ++i) {
        if (flags[i] == QuestionMark::Open && --remaining == 0)
            return i;
    }
    // Fewer open questions than the draw expects cannot arise while every
    // question is completed at most once per pass; stay on an open one anyway.
    for (int k = last; k >= 1; --k) {
        if (flags[k] == QuestionMark::Open)
            return k;
    }
    return std::clamp(m_state.CurQ, 1, std::max(last, 1));
}

QString Drill::questionOf(int index) const
{
    return m_state.Questions.at(index);
}

QString Drill::answerOf(int index) const
{
    return m_state.Answers.at(index);
}

QString Drill::msg(int entry) const
{
    return entry < m_state.MsgTable.size() ? m_state.MsgTable.at(entry) : QString();
}
