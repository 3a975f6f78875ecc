#pragma once

// The one set of drill values for the whole run of the program. It outlives
// every load and unload of either window; the load step of the drill window
// sets part of it afresh (see Drill::load).

#include "questionfile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

// "YES" / "NO" and the absence of any value. The number 0 that the reopen
// command stores in Verdict acts exactly like no value, so it is NoValue too.
enum class Token : quint8 { NoValue, Yes, No };

enum class DrillMode : quint8 { NoValue, Normal, TryAgain, SpeedyCheck };

enum class LockState : quint8 { Unlock, Lock };

// Entries of MsgTable that the drill reads.
namespace Msg {
inline constexpr int Right = 21;
inline constexpr int WrongTryAgain = 22;
inline constexpr int WrongShowAnswer = 23;
inline constexpr int TryNext = 24;
inline constexpr int PassSummary = 25;
inline constexpr int YouGot = 26;
inline constexpr int ExtraPointsAsBonus = 27;
inline constexpr int Yes = 31;
inline constexpr int No = 32;
inline constexpr int Normal = 33;
inline constexpr int TryAgain = 34;
inline constexpr int SpeedyCheck = 35;
inline constexpr int HighestEntry = 100;
} // namespace Msg

struct DrillState {
    // Shared by both windows.
    QStringList MsgTable; // 101 entries once the first load step has run
    QByteArray DrillFileName; // the bare name as the file system holds it
    Token FileChosen = Token::NoValue;

    // The drill. Lists by question number use indices 1..TotalQ; index 0 is unused.
    // Questions and Answers are slices of FileText and share its buffer.
    QString FileText;
    drillfile::FieldList Questions;
    drillfile::FieldList Answers;
    std::vector<Token> QState;
    int TotalQ = 0;
    int CurQ = 0;
    int AskCount = 0;
    Token Verdict = Token::NoValue;
    qint64 Score = 0;
    int DoneCount = 0;
    std::vector<int> DoneList; // positions 1..DoneCount; position 0 unused
    int ElapsedSec = 0;
    int WaitSec = 0;
    int WaitTicks = 0;
    LockState KeyLock = LockState::Unlock;
    DrillMode Mode = DrillMode::NoValue;
    qint64 EndBonus = 0;

    // Bookkeeping that keeps a pass honest: a question counts once per pass and
    // only after it was presented in it; the clock of a pass starts at the
    // first judgement of one of its questions; the miss figure is the number
    // of the pass's presentations that the drill left without completing them.
    std::vector<bool> CompletedInPass; // indices 1..TotalQ
    bool CurQPresentedInPass = false;
    // Not AskCount: that counter is raised only after a "YES" verdict, so a
    // question left after F3 or a wrong answer would not count.
    int PresentationsInPass = 0;
    int MarkedUpTo = 0; // DoneList positions already marked "NO" in QState
};

// The table's text for a token or mode ("YES", "NORMAL", ...); empty for NoValue.
QString tokenText(const DrillState &state, Token token);
QString modeText(const DrillState &state, DrillMode mode);
