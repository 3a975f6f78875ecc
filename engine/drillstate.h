#pragma once

// The one set of drill values for the whole run of the program, held by the
// Drill. It outlives every load and unload of either window; the load step of
// the drill window sets part of it afresh (see Drill::load).

#include "drillfile/questionfile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The drill's state holds the words "YES" and "NO" in three meanings, each
// an enum here, with NoValue for the absence of any value:
// - QuestionMark, a question's mark in the pass: "YES" Open, "NO" Done.
// - Judgement, the last verdict: "YES" MoveOn at the end of the pause, "NO"
//   AskAgain (the question stays open). The number 0 that the reopen command
//   stores acts exactly like no value, so it is NoValue too.
// - FileChoice: "YES" Chosen, a question file to load.
enum class QuestionMark : quint8 { NoValue, Open, Done };
enum class Judgement : quint8 { NoValue, MoveOn, AskAgain };
enum class FileChoice : quint8 { NoValue, Chosen };

enum class DrillMode : quint8 {
    NoValue,
    Normal,
    TryAgain, // "TRY AGAIN", the mode of the MEMORIZE button: a wrong answer asks the question again
    SpeedyCheck,
};

enum class LockState : quint8 { Unlock, Lock };

// The entries of MsgTable, all that the drill reads; the rest stay empty.
namespace Msg {
inline constexpr int Right = 21;
inline constexpr int WrongTryAgain = 22;
inline constexpr int WrongShowAnswer = 23;
inline constexpr int TryNext = 24;
inline constexpr int PassSummary = 25;
inline constexpr int YouGot = 26;
inline constexpr int ExtraPointsAsBonus = 27;
inline constexpr int HighestEntry = 100;
} // namespace Msg

// The current pass: which questions it has done, in which order, and how many
// presentations it has made. Each fact is held here once; loading a file and
// the end of a pass both open a pass with start().
struct PassRecord {
    // Per question, indices 1..TotalQ: Open in this pass, or Done in it.
    // Marked when a question is done, so a draw reads it as is.
    std::vector<QuestionMark> QState;
    int DoneCount = 0;
    // Not AskCount: that counter is raised only after a MoveOn verdict, so a
    // question left after F3 or a wrong answer would not count as a miss.
    int Presentations = 0;

    void start(int totalQ);
    // A question counts once per pass, and only once the pass has presented one.
    bool completable(int index) const;
    void complete(int index); // index must be completable
    bool presentedAny() const { return Presentations > 0; }
};

struct DrillState {
    // Shared by both windows.
    QStringList MsgTable;     // 101 entries once the first load step has run
    QByteArray DrillFileName; // the bare name as the file system holds it
    FileChoice FileChosen = FileChoice::NoValue;

    // The drill. Lists by question number use indices 1..TotalQ; index 0 is unused.
    // Questions and Answers are slices of one decoded text and share its buffer.
    drillfile::FieldList Questions;
    drillfile::FieldList Answers;
    int TotalQ = 0;
    PassRecord Pass;
    int CurQ = 0;
    int AskCount = 0;
    // The last judgement: AskAgain after a wrong answer, or F3 in SPEEDY CHECK.
    Judgement Verdict = Judgement::NoValue;
    qint64 Score = 0;
    int ElapsedSec = 0;
    int WaitSec = 0;
    int WaitTicks = 0;
    LockState KeyLock = LockState::Unlock;
    DrillMode Mode = DrillMode::NoValue;
    qint64 EndBonus = 0;

    // What the message box holds: the text last set, unless the user has
    // edited it since. The first try is the box still holding the question as
    // presented, compared exactly.
    QString ShownMessage;
    std::optional<QString> EditedMessage;
};
