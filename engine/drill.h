#pragma once

// The drill engine: the load step, question selection, judging and pacing, the
// end of a pass, and the state side of the menu commands. It works on one
// DrillState and talks to the window only through DrillView.
//
// Event flow: Enter in the answer box reaches MainForm, which calls
// enterPressed(); that locks the Enter key and runs CheckAnswer, which reads
// the answer and the message through the view, writes the feedback with
// setMessage and starts the pause timer; each tick of Timer1 then calls
// pauseTick, whose OnWait moves on through NextQuestion.

#include "drillfile/questionfile.h"
#include "engine/drillstate.h"
#include "engine/drillview.h"
#include "engine/randomsource.h"

#include <QString>

#include <optional>

enum class LoadOutcome {
    DrillStarted, // the window is to be displayed
    NoFileChosen, // hand over to the file selection window
    Refused,      // the question file was refused; see Drill::refusalMessage
};

class Drill {
public:
    Drill(DrillState &state, DrillView &view, RandomSource &random, QByteArray programFolder);

    // The load step of the drill window, run before it is displayed.
    LoadOutcome load();
    // The same with DrillFileName already read (off the window's thread):
    // LoadQuestions takes `file` instead of reading it again.
    LoadOutcome load(drillfile::Loaded file);
    QString refusalMessage() const { return m_refusal; }

    bool LoadQuestions(); // false when the file was refused
    void NextQuestion();

    // Events of the window.
    void chooseMode(DrillMode mode); // NoValue leaves the mode as it is
    void okClicked();
    void enterPressed();  // Return or Enter in the answer box
    void markForRepeat(); // F3 in the answer box: ask the question again later
    void pauseTick();
    void clockTick();

    // The open command's part before the window is unloaded.
    void prepareReopen();

    // Texts built from the state, shared by the judging step and the presentation.
    QString numberedQuestion(int index) const; // the question and its "Question Nomber" frame
    QString progressText() const;

private:
    void InitMsgs();
    void ShowQuestion();
    void CheckAnswer();
    void OnWait();
    void endOfPass();
    void startPause();
    int drawExtraPoints();
    int drawFromPool();
    int nthOpenQuestion(int r) const;
    double unitDraw();
    int drawOneTo(int n);
    QString questionOf(int index) const;
    QString answerOf(int index) const;
    QString msg(int entry) const;

    DrillState &s;
    DrillView &m_view;
    RandomSource &m_random;
    QByteArray m_folder;
    QString m_refusal;
    std::optional<drillfile::Loaded> m_readAhead; // taken by the next LoadQuestions
};
