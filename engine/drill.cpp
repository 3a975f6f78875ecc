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

Drill::Drill(RandomSource &random, DrillState state) : s(std::move(state)), m_random(random) {}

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
    s.DrillFileName = fileName;
    s.FileChosen = FileChoice::Chosen;
}

LoadOutcome Drill::load(DrillMode selected, drillfile::Records records)
{
    s.MsgTable = QStringList(Msg::HighestEntry + 1, QString());
    InitMsgs();
    s.ElapsedSec = 0;
    s.WaitSec = 0;
    s.KeyLock = LockState::Unlock;
    chooseMode(selected); // none selected: Mode stays as it is

    if (s.FileChosen != FileChoice::Chosen)
        return LoadOutcome::NoFileChosen;

    LoadQuestions(std::move(records));
    s.Score = 0; // LoadQuestions has opened the first pass, DoneCount 0
    s.AskCount = 1;
    m_view->setScore(s.Score);
    NextQuestion();
    return LoadOutcome::DrillStarted;
}

void Drill::InitMsgs()
{
    if (s.MsgTable.size() <= Msg::HighestEntry)
        s.MsgTable.resize(Msg::HighestEntry + 1);
    for (const auto &[entry, text] : MsgTableTexts)
        s.MsgTable[entry] = *text;
}

void Drill::LoadQuestions(drillfile::Records records)
{
    // The window's loader has refused files without records or with more
    // than TotalQ can count.
    s.TotalQ = records.count();
    m_view->setQuestionCount(s.TotalQ);
    s.Pass.start(s.TotalQ);
    s.Questions = std::move(records.questions);
    s.Answers = std::move(records.answers);
}

void Drill::NextQuestion()
{
    if (s.TotalQ - s.Pass.DoneCount > 0) {
        if (s.Pass.DoneCount != 0)
            s.CurQ = drawFromPool();
        else
            s.CurQ = drawOneTo(s.TotalQ);
        ShowQuestion();
    } else {
        endOfPass();
    }
}

void Drill::ShowQuestion()
{
    showMessage(numberedQuestion(s.CurQ));
    ++s.Pass.Presentations;
    if (s.Verdict == Judgement::MoveOn)
        ++s.AskCount;
    m_view->setAskedCount(s.AskCount);
    m_view->setAnswer(QString());
    m_view->setProgress(s.Pass.DoneCount, s.TotalQ);
}

void Drill::CheckAnswer()
{
    // The judgement that confirms a pass summary is one of the last pass's
    // question: the new pass's clock waits for a question of its own.
    if (s.Pass.presentedAny() && !m_view->clockRunning())
        m_view->startClock();

    if (s.Mode == DrillMode::SpeedyCheck) {
        m_view->setAnswer(answerOf(s.CurQ));
        s.Verdict = Judgement::MoveOn;
        startPause();
        return;
    }

    if (NormalizeAnswer(m_view->answer()) == NormalizeAnswer(answerOf(s.CurQ))) {
        if (message() == numberedQuestion(s.CurQ) && s.Pass.completable(s.CurQ)) {
            const int extraPoints = drawExtraPoints();
            showMessage(msg(Msg::Right) + drilltext::ExtraPointsOpen + msg(Msg::YouGot) + num(extraPoints)
                        + msg(Msg::ExtraPointsAsBonus) + drilltext::ExtraPointsClose);
            s.Verdict = Judgement::MoveOn;
            s.Score += 1 + extraPoints;
            m_view->setScore(s.Score);
            s.Pass.complete(s.CurQ);
            startPause();
        } else {
            showMessage(msg(Msg::TryNext));
            s.Verdict = Judgement::MoveOn;
            startPause();
        }
        return;
    }

    s.Verdict = Judgement::AskAgain;
    startPause();
    if (s.Mode == DrillMode::Normal)
        showMessage(msg(Msg::WrongShowAnswer));
    else if (s.Mode == DrillMode::TryAgain)
        showMessage(msg(Msg::WrongTryAgain));
}

void Drill::OnWait()
{
    if (s.WaitTicks >= s.WaitSec) {
        if (s.Verdict == Judgement::MoveOn) {
            if (s.Mode == DrillMode::SpeedyCheck && s.Pass.completable(s.CurQ)) {
                s.Score += 1;
                m_view->setScore(s.Score);
                s.Pass.complete(s.CurQ);
            }
            NextQuestion();
        } else if (s.Mode == DrillMode::Normal) {
            showMessage(answerOf(s.CurQ));
            // The wrong answer stays in the box, ready to be typed over.
            m_view->selectAnswer();
        } else if (s.Mode == DrillMode::TryAgain) {
            showMessage(questionOf(s.CurQ));
            m_view->setAnswer(QString());
        } else if (s.Mode == DrillMode::SpeedyCheck) {
            NextQuestion();
        }
        m_view->stopPauseTimer();
    }
    s.KeyLock = LockState::Unlock;
}

void Drill::chooseMode(DrillMode mode)
{
    if (mode != DrillMode::NoValue)
        s.Mode = mode;
}

void Drill::okClicked()
{
    CheckAnswer();
}

void Drill::enterPressed()
{
    if (s.KeyLock == LockState::Unlock) {
        s.KeyLock = LockState::Lock;
        CheckAnswer();
    }
}

void Drill::markForRepeat()
{
    if (s.Mode == DrillMode::SpeedyCheck && s.KeyLock == LockState::Lock
        && s.Verdict != Judgement::AskAgain) {
        s.Verdict = Judgement::AskAgain;
        showMessage(message() + drilltext::RepetitionNote);
    }
}

void Drill::pauseTick()
{
    ++s.WaitTicks;
    OnWait();
}

void Drill::clockTick()
{
    ++s.ElapsedSec;
    m_view->setElapsedSeconds(s.ElapsedSec);
}

void Drill::messageEdited(const QString &text)
{
    s.EditedMessage = text;
}

void Drill::messageEditsUndone()
{
    s.EditedMessage.reset();
}

void Drill::prepareReopen()
{
    s.Verdict = Judgement::NoValue;
    s.KeyLock = LockState::Unlock;
}

QString Drill::waitSecDefault() const
{
    return menu::waitSecDefault(s);
}

QString Drill::changeWaitSec(const QString &typed)
{
    return menu::changeWaitSec(s, typed);
}

void Drill::showMessage(const QString &text)
{
    s.ShownMessage = text;
    s.EditedMessage.reset();
    m_view->setMessage(text);
}

const QString &Drill::message() const
{
    return s.EditedMessage ? *s.EditedMessage : s.ShownMessage;
}

QString Drill::numberedQuestion(int index) const
{
    return questionOf(index) + drilltext::QuestionNumberOpen + num(index) + drilltext::QuestionNumberClose;
}

void Drill::endOfPass()
{
    m_view->stopClock();

    const qint64 n = s.TotalQ;
    const qint64 seconds = s.ElapsedSec;
    // Every completion of the pass has a presentation of its own.
    const qint64 misses = qint64(s.Pass.Presentations) - n;
    s.EndBonus = 0; // past the last band
    bool banded = false;
    for (const TimeBand &band : TimeBands) {
        if (seconds < band.secondsPerQuestion * n) {
            s.EndBonus = band.pointsPerQuestion * n;
            banded = true;
            break;
        }
    }
    if (!banded && seconds < LastBandSecondsPerQuestion * n)
        s.EndBonus = n - PenaltyPerMiss * misses;
    if (s.Mode == DrillMode::SpeedyCheck)
        s.EndBonus = n;

    s.Score += s.EndBonus;
    m_view->setScore(s.Score);

    showMessage(msg(Msg::PassSummary) + drilltext::MissanswerNomberIs + num(misses) + drilltext::TakingTimeIs
                + num(seconds) + drilltext::YouGotEndingBonus + num(s.EndBonus)
                + drilltext::PointsOfEndingBornus + drilltext::TotalScoreIs + num(s.Score));

    s.ElapsedSec = 0;
    s.Pass.start(s.TotalQ);
    m_view->startPauseTimer();
    s.WaitTicks = 0;

    m_view->setProgress(s.Pass.DoneCount, s.TotalQ);
}

void Drill::startPause()
{
    m_view->startPauseTimer();
    s.WaitTicks = 0;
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
    return nthOpenQuestion(drawOneTo(s.TotalQ - s.Pass.DoneCount));
}

int Drill::nthOpenQuestion(int r) const
{
    // Counts open flags a block at a time, in a byte-wide sum the compiler turns
    // into vector compares, and walks single flags only inside the block that
    // holds the r-th one.
    constexpr int Block = 128; // its count still fits a byte
    const QuestionMark *flags = s.Pass.QState.data();
    const int last = s.TotalQ;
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
    return std::clamp(s.CurQ, 1, std::max(last, 1));
}

QString Drill::questionOf(int index) const
{
    return s.Questions.at(index);
}

QString Drill::answerOf(int index) const
{
    return s.Answers.at(index);
}

QString Drill::msg(int entry) const
{
    return entry < s.MsgTable.size() ? s.MsgTable.at(entry) : QString();
}
