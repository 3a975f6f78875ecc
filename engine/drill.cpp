#include "engine/drill.h"

#include "engine/drilltexts.h"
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

Drill::Drill(DrillState &state, DrillView &view, RandomSource &random, QByteArray programFolder)
    : s(state), m_view(view), m_random(random), m_folder(std::move(programFolder))
{
}

LoadOutcome Drill::load()
{
    s.MsgTable = QStringList(Msg::HighestEntry + 1, QString());
    InitMsgs();
    s.ElapsedSec = 0;
    s.WaitSec = 0;
    s.KeyLock = LockState::Unlock;
    chooseMode(m_view.selectedMode()); // none selected: Mode stays as it is

    if (s.FileChosen != FileChoice::Chosen)
        return LoadOutcome::NoFileChosen;

    if (!LoadQuestions())
        return LoadOutcome::Refused;
    s.Score = 0; // LoadQuestions has opened the first pass, DoneCount 0
    s.AskCount = 1;
    m_view.setScore(num(s.Score));
    NextQuestion();
    return LoadOutcome::DrillStarted;
}

LoadOutcome Drill::load(drillfile::Loaded file)
{
    m_readAhead = std::move(file);
    const LoadOutcome outcome = load();
    m_readAhead.reset();
    return outcome;
}

void Drill::InitMsgs()
{
    if (s.MsgTable.size() <= Msg::HighestEntry)
        s.MsgTable.resize(Msg::HighestEntry + 1);
    for (const auto &[entry, text] : MsgTableTexts)
        s.MsgTable[entry] = *text;
}

bool Drill::LoadQuestions()
{
    drillfile::Loaded loaded;
    if (m_readAhead) {
        loaded = std::move(*m_readAhead);
        m_readAhead.reset();
    } else {
        loaded = drillfile::loadQuestionFile(m_folder, s.DrillFileName);
    }
    // The loader refuses files without records or with more than TotalQ can count.
    if (loaded.problem != drillfile::Problem::None) {
        // The drill in memory stays as it was; the window goes back to the file list.
        m_refusal = drillfile::refusalMessage(s.DrillFileName, loaded);
        return false;
    }
    m_refusal.clear();

    s.TotalQ = loaded.records.count();
    m_view.setProgress(drilltext::NoneDoneOf + num(s.TotalQ));
    s.Pass.start(s.TotalQ);
    s.Questions = std::move(loaded.records.questions);
    s.Answers = std::move(loaded.records.answers);
    return true;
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
    m_view.arrange();
}

void Drill::ShowQuestion()
{
    m_view.setMessage(numberedQuestion(s.CurQ));
    ++s.Pass.Presentations;
    if (s.Verdict == Judgement::MoveOn)
        ++s.AskCount;
    m_view.setAskedCount(drilltext::AskedCountPrefix + num(s.AskCount));
    m_view.setAnswer(QString());
    m_view.setProgress(progressText());
}

void Drill::CheckAnswer()
{
    // The judgement that confirms a pass summary is one of the last pass's
    // question: the new pass's clock waits for a question of its own.
    if (s.Pass.presentedAny() && !m_view.clockRunning())
        m_view.startClock();

    if (s.Mode == DrillMode::SpeedyCheck) {
        m_view.setAnswer(answerOf(s.CurQ));
        s.Verdict = Judgement::MoveOn;
        startPause();
        return;
    }

    if (NormalizeAnswer(m_view.answer()) == NormalizeAnswer(answerOf(s.CurQ))) {
        if (m_view.message() == numberedQuestion(s.CurQ) && s.Pass.completable(s.CurQ)) {
            const int extraPoints = drawExtraPoints();
            m_view.setMessage(msg(Msg::Right) + drilltext::ExtraPointsOpen + msg(Msg::YouGot)
                              + num(extraPoints) + msg(Msg::ExtraPointsAsBonus)
                              + drilltext::ExtraPointsClose);
            s.Verdict = Judgement::MoveOn;
            s.Score += 1 + extraPoints;
            m_view.setScore(num(s.Score));
            s.Pass.complete(s.CurQ);
            startPause();
        } else {
            m_view.setMessage(msg(Msg::TryNext));
            s.Verdict = Judgement::MoveOn;
            startPause();
        }
        return;
    }

    s.Verdict = Judgement::AskAgain;
    startPause();
    if (s.Mode == DrillMode::Normal)
        m_view.setMessage(msg(Msg::WrongShowAnswer));
    else if (s.Mode == DrillMode::TryAgain)
        m_view.setMessage(msg(Msg::WrongTryAgain));
}

void Drill::OnWait()
{
    if (s.WaitTicks >= s.WaitSec) {
        if (s.Verdict == Judgement::MoveOn) {
            if (s.Mode == DrillMode::SpeedyCheck && s.Pass.completable(s.CurQ)) {
                s.Score += 1;
                m_view.setScore(num(s.Score));
                s.Pass.complete(s.CurQ);
            }
            NextQuestion();
        } else if (s.Mode == DrillMode::Normal) {
            m_view.setMessage(answerOf(s.CurQ));
            // The wrong answer stays in the box, ready to be typed over.
            m_view.selectAnswer();
        } else if (s.Mode == DrillMode::TryAgain) {
            m_view.setMessage(questionOf(s.CurQ));
            m_view.setAnswer(QString());
        } else if (s.Mode == DrillMode::SpeedyCheck) {
            NextQuestion();
        }
        m_view.stopPauseTimer();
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
        m_view.setMessage(m_view.message() + drilltext::RepetitionNote);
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
    m_view.setElapsedSeconds(num(s.ElapsedSec));
}

void Drill::prepareReopen()
{
    s.Verdict = Judgement::NoValue;
    s.KeyLock = LockState::Unlock;
}

QString Drill::numberedQuestion(int index) const
{
    return questionOf(index) + drilltext::QuestionNumberOpen + num(index) + drilltext::QuestionNumberClose;
}

QString Drill::progressText() const
{
    // Hundredths rounded half up in whole numbers, so 2 of 3 reads 66.67
    // without a binary fraction in between.
    qint64 hundredths = 0;
    if (s.TotalQ > 0)
        hundredths = (qint64(s.Pass.DoneCount) * 20000 + s.TotalQ) / (2 * qint64(s.TotalQ));
    // The pattern "0.00": at least one digit before the point, two after it.
    const QString fraction = QStringLiteral("%1").arg(hundredths % 100, 2, 10, QLatin1Char('0'));
    return num(s.Pass.DoneCount) + drilltext::ProgressSeparator + num(s.TotalQ) + drilltext::ProgressSeparator
           + num(hundredths / 100) + QLatin1Char('.') + fraction + drilltext::PercentSign;
}

void Drill::endOfPass()
{
    m_view.stopClock();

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
    m_view.setScore(num(s.Score));

    m_view.setMessage(msg(Msg::PassSummary) + drilltext::MissanswerNomberIs + num(misses)
                      + drilltext::TakingTimeIs + num(seconds) + drilltext::YouGotEndingBonus
                      + num(s.EndBonus) + drilltext::PointsOfEndingBornus + drilltext::TotalScoreIs
                      + num(s.Score));

    s.ElapsedSec = 0;
    s.Pass.start(s.TotalQ);
    m_view.startPauseTimer();
    s.WaitTicks = 0;

    m_view.setProgress(progressText());
}

void Drill::startPause()
{
    m_view.startPauseTimer();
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
