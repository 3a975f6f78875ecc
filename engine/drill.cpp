#include "drill.h"

#include "questionfile.h"

#include <algorithm>
#include <cmath>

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

const QString QuestionNumberOpen = QStringLiteral("  (Question Nomber ");
const QString RepetitionNote = QStringLiteral("     This Question Will Be Appear Again.");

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
    optionClicked(m_view.selectedOption()); // none selected: Mode stays as it is

    if (s.FileChosen != Token::Yes)
        return LoadOutcome::NoFileChosen;

    if (!LoadQuestions())
        return LoadOutcome::Refused;
    s.Score = 0;
    s.DoneCount = 0;
    s.AskCount = 1;
    m_view.setLabel3(num(s.Score));
    NextQuestion();
    return LoadOutcome::DrillStarted;
}

void Drill::InitMsgs()
{
    if (s.MsgTable.size() <= Msg::HighestEntry)
        s.MsgTable.resize(Msg::HighestEntry + 1);
    s.MsgTable[Msg::Right] = QStringLiteral("YOUR ANSWER IS RIGHT");
    s.MsgTable[Msg::WrongTryAgain] = QStringLiteral("YOUR ANSWER IS WRONG. TRY AGAIN!");
    s.MsgTable[Msg::WrongShowAnswer] = QStringLiteral("YOUR ANSWER IS WRONG. I'LL DISPLAY CORRECT ANSWER.");
    s.MsgTable[Msg::TryNext] = QStringLiteral("TRY NEXT QUESTION.");
    s.MsgTable[Msg::PassSummary] = QStringLiteral("YOU ALREADY TRYED ALL QUESTION. I'LL REPEAT QUESTION.");
    s.MsgTable[Msg::YouGot] = QStringLiteral("You got  ");
    s.MsgTable[Msg::ExtraPointsAsBonus] = QStringLiteral("  Extra Points as BORNUS.");
    s.MsgTable[Msg::Yes] = QStringLiteral("YES");
    s.MsgTable[Msg::No] = QStringLiteral("NO");
    s.MsgTable[Msg::Normal] = QStringLiteral("NORMAL");
    s.MsgTable[Msg::TryAgain] = QStringLiteral("TRY AGAIN");
    s.MsgTable[Msg::SpeedyCheck] = QStringLiteral("SPEEDY CHECK");
}

bool Drill::LoadQuestions()
{
    drillfile::Loaded loaded = drillfile::loadQuestionFile(m_folder, s.DrillFileName);
    // The loader refuses files without records or with more than TotalQ can count.
    if (loaded.problem != drillfile::Problem::None) {
        // The drill in memory stays as it was; the window goes back to the file list.
        m_refusal = drillfile::refusalMessage(s.DrillFileName, loaded);
        return false;
    }
    m_refusal.clear();

    s.FileText = std::move(loaded.fileText);
    s.TotalQ = loaded.records.count();
    m_view.setLabel7(QStringLiteral("0 / ") + num(s.TotalQ));
    s.QState.assign(std::size_t(s.TotalQ) + 1, Token::Yes);
    s.QState[0] = Token::NoValue;
    s.Questions = std::move(loaded.records.questions);
    s.Answers = std::move(loaded.records.answers);

    s.DoneList.reserve(std::size_t(s.TotalQ) + 1);
    s.CompletedInPass.assign(std::size_t(s.TotalQ) + 1, false);
    s.CurQPresentedInPass = false;
    s.PresentationsInPass = 0;
    s.MarkedUpTo = 0;
    return true;
}

void Drill::NextQuestion()
{
    if (s.TotalQ - s.DoneCount > 0) {
        if (s.DoneCount != 0)
            s.CurQ = drawFromPool();
        else
            s.CurQ = drawBelow(s.TotalQ);
        ShowQuestion();
    } else {
        endOfPass();
    }
    m_view.arrange();
}

void Drill::ShowQuestion()
{
    m_view.setText1(questionForm(s.CurQ));
    s.CurQPresentedInPass = true;
    ++s.PresentationsInPass;
    if (s.Verdict == Token::Yes)
        ++s.AskCount;
    m_view.setLabel1(QStringLiteral("Q.") + num(s.AskCount));
    m_view.setText2(QString());
    m_view.setLabel7(progressText());
}

void Drill::CheckAnswer()
{
    // The judgement that confirms a pass summary is one of the last pass's
    // question: the new pass's clock waits for a question of its own.
    if (s.CurQPresentedInPass && m_view.timer2Interval() == 0)
        m_view.setTimer2Interval(1000);

    if (s.Mode == DrillMode::SpeedyCheck) {
        m_view.setText2(answerOf(s.CurQ));
        s.Verdict = Token::Yes;
        startPause();
        return;
    }

    if (NormalizeAnswer(m_view.text2()) == NormalizeAnswer(answerOf(s.CurQ))) {
        if (m_view.text1() == questionForm(s.CurQ) && currentQuestionCompletable()) {
            const int extraPoints = drawExtraPoints();
            m_view.setText1(msg(Msg::Right) + QStringLiteral("     (") + msg(Msg::YouGot)
                            + num(extraPoints) + msg(Msg::ExtraPointsAsBonus) + QStringLiteral(")"));
            s.Verdict = Token::Yes;
            s.Score += 1 + extraPoints;
            m_view.setLabel3(num(s.Score));
            recordCompletion();
            startPause();
        } else {
            m_view.setText1(msg(Msg::TryNext));
            s.Verdict = Token::Yes;
            startPause();
        }
        return;
    }

    s.Verdict = Token::No;
    startPause();
    if (s.Mode == DrillMode::Normal)
        m_view.setText1(msg(Msg::WrongShowAnswer));
    else if (s.Mode == DrillMode::TryAgain)
        m_view.setText1(msg(Msg::WrongTryAgain));
}

void Drill::OnWait()
{
    if (s.WaitTicks >= s.WaitSec) {
        if (s.Verdict == Token::Yes) {
            if (s.Mode == DrillMode::SpeedyCheck && currentQuestionCompletable()) {
                s.Score += 1;
                m_view.setLabel3(num(s.Score));
                recordCompletion();
            }
            NextQuestion();
        } else if (s.Mode == DrillMode::Normal) {
            m_view.setText1(answerOf(s.CurQ));
        } else if (s.Mode == DrillMode::TryAgain) {
            m_view.setText1(questionOf(s.CurQ));
            m_view.setText2(QString());
        } else if (s.Mode == DrillMode::SpeedyCheck) {
            NextQuestion();
        }
        m_view.setTimer1Interval(0);
    }
    s.KeyLock = LockState::Unlock;
}

void Drill::optionClicked(int option)
{
    switch (option) {
    case 1:
        s.Mode = DrillMode::Normal;
        break;
    case 2:
        s.Mode = DrillMode::TryAgain;
        break;
    case 3:
        s.Mode = DrillMode::SpeedyCheck;
        break;
    default:
        break;
    }
}

void Drill::command3Clicked()
{
    CheckAnswer();
}

void Drill::text2KeyDown(int keyCode, int /*shift*/)
{
    if (keyCode == VkReturn && s.KeyLock == LockState::Unlock) {
        s.KeyLock = LockState::Lock;
        CheckAnswer();
    }
    if (s.Mode == DrillMode::SpeedyCheck && s.KeyLock == LockState::Lock && keyCode == VkF3
        && s.Verdict != Token::No) {
        s.Verdict = Token::No;
        m_view.setText1(m_view.text1() + RepetitionNote);
    }
}

void Drill::timer1Tick()
{
    ++s.WaitTicks;
    OnWait();
}

void Drill::timer2Tick()
{
    ++s.ElapsedSec;
    m_view.setLabel4(num(s.ElapsedSec));
}

void Drill::prepareReopen()
{
    s.Verdict = Token::NoValue;
    s.KeyLock = LockState::Unlock;
}

QString Drill::questionForm(int index) const
{
    return questionOf(index) + QuestionNumberOpen + num(index) + QLatin1Char(')');
}

QString Drill::progressText() const
{
    // Hundredths rounded half up in whole numbers, so 2 of 3 reads 66.67
    // without a binary fraction in between.
    qint64 hundredths = 0;
    if (s.TotalQ > 0)
        hundredths = (qint64(s.DoneCount) * 20000 + s.TotalQ) / (2 * qint64(s.TotalQ));
    const QString fraction = QStringLiteral("%1").arg(hundredths % 100, 2, 10, QLatin1Char('0'));
    return num(s.DoneCount) + QStringLiteral(" / ") + num(s.TotalQ) + QStringLiteral(" / ") + num(hundredths / 100)
           + QLatin1Char('.') + fraction + QLatin1Char('%');
}

void Drill::endOfPass()
{
    m_view.setTimer2Interval(0);

    const qint64 n = s.TotalQ;
    const qint64 seconds = s.ElapsedSec;
    // Every completion of the pass has a presentation of its own.
    const qint64 misses = qint64(s.PresentationsInPass) - n;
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
    m_view.setLabel3(num(s.Score));

    m_view.setText1(msg(Msg::PassSummary) + QStringLiteral("          Your Missanswer nomber is ") + num(misses)
                    + QStringLiteral("     Taking Time is ") + num(seconds) + QStringLiteral("     You got ")
                    + num(s.EndBonus) + QStringLiteral("Points of Ending Bornus.")
                    + QStringLiteral("     Your Total Score of this game is ") + num(s.Score));

    s.ElapsedSec = 0;
    s.DoneCount = 0;
    s.DoneList.assign(1, 0);
    m_view.setTimer1Interval(1000);
    s.WaitTicks = 0;
    s.QState.assign(std::size_t(s.TotalQ) + 1, Token::Yes);
    s.QState[0] = Token::NoValue;

    s.CompletedInPass.assign(std::size_t(s.TotalQ) + 1, false);
    s.CurQPresentedInPass = false;
    s.PresentationsInPass = 0;
    s.MarkedUpTo = 0;

    m_view.setLabel7(progressText());
}

void Drill::recordCompletion()
{
    ++s.DoneCount;
    if (s.DoneList.size() <= std::size_t(s.DoneCount))
        s.DoneList.resize(std::size_t(s.DoneCount) + 1);
    s.DoneList[s.DoneCount] = s.CurQ;
    s.CompletedInPass[s.CurQ] = true;
}

bool Drill::currentQuestionCompletable() const
{
    return s.CurQPresentedInPass && s.CurQ >= 1 && s.CurQ <= s.TotalQ && s.DoneCount < s.TotalQ
           && std::size_t(s.CurQ) < s.CompletedInPass.size() && !s.CompletedInPass[s.CurQ];
}

void Drill::startPause()
{
    m_view.setTimer1Interval(1000);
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

int Drill::drawBelow(int n)
{
    return std::clamp(int(n * unitDraw() + 1), 1, n);
}

int Drill::drawFromPool()
{
    // Marks only the completions since the last draw: QState is reset together
    // with MarkedUpTo, so the marks equal those of a scan over the whole list.
    for (int j = s.MarkedUpTo + 1; j <= s.DoneCount; ++j) {
        const int index = s.DoneList[j];
        if (index >= 1 && index <= s.TotalQ)
            s.QState[index] = Token::No;
    }
    s.MarkedUpTo = s.DoneCount;

    const int r = drawBelow(s.TotalQ - s.DoneCount);
    return nthOpenQuestion(r);
}

int Drill::nthOpenQuestion(int r) const
{
    // Counts open flags a block at a time, in a byte-wide sum the compiler turns
    // into vector compares, and walks single flags only inside the block that
    // holds the r-th one.
    constexpr int Block = 128; // its count still fits a byte
    const Token *flags = s.QState.data();
    const int last = s.TotalQ;
    int remaining = r;
    int i = 1;
    while (i + Block - 1 <= last) {
        unsigned char open = 0;
        for (int k = 0; k < Block; ++k)
            open += flags[i + k] == Token::Yes;
        if (open >= remaining)
            break;
        remaining -= open;
        i += Block;
    }
    for (; i <= last; ++i) {
        if (flags[i] == Token::Yes && --remaining == 0)
            return i;
    }
    // Fewer open questions than the draw expects cannot arise while every
    // question is completed at most once per pass; stay on an open one anyway.
    for (int k = last; k >= 1; --k) {
        if (flags[k] == Token::Yes)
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
