#pragma once

// The drill engine: the load step, question selection, judging and pacing, the
// end of a pass, and the state side of the menu commands. It owns the one
// DrillState of the program's run, which outlives every window, changes it
// only in its own calls, and talks to the window shown only through DrillView.
// It opens no file: the drill window hands it the chosen file's records.
//
// Event flow: Enter in the answer box reaches MainForm, which calls
// enterPressed(); that locks the Enter key and runs CheckAnswer, which reads
// the answer through the view and the message as it keeps it, writes the
// feedback with setMessage and starts the pause timer; each tick of the pause
// timer then calls pauseTick, whose OnWait moves on through NextQuestion.

#include "drillfile/questionfile.h"
#include "engine/drillstate.h"
#include "engine/drillview.h"
#include "engine/randomsource.h"

#include <QString>

enum class LoadOutcome {
    DrillStarted, // the window is to be displayed
    NoFileChosen, // hand over to the file selection window
};

class Drill {
public:
    // `state` is where a drill resumes: a new program starts from no values.
    explicit Drill(RandomSource &random, DrillState state = {});

    const DrillState &state() const { return m_state; }

    // The drill window while it is loaded. Its load step presents before any
    // judgement, so nothing of the window before is read in it. Detaching
    // another view than the attached one does nothing.
    void attach(DrillView &view);
    void detach(const DrillView &view);

    // The choice in SELECTFILE: the file the load steps from now on drill.
    void chooseFile(const QByteArray &fileName);
    bool fileChosen() const { return m_state.FileChosen == FileChoice::Chosen; }

    // The load step of the drill window, with the mode its option buttons
    // select. While no file has been chosen it needs no window and hands over;
    // otherwise it starts a drill on `records`, the chosen file read and
    // checked, in the attached window before it is displayed.
    LoadOutcome load(DrillMode selected, drillfile::Records records = {});

    void NextQuestion();

    // Events of the window.
    void chooseMode(DrillMode mode); // NoValue leaves the mode as it is
    void okClicked();
    void enterPressed();  // Return or Enter in the answer box
    void markForRepeat(); // F3 in the answer box: ask the question again later
    void pauseTick();
    void clockTick();
    // The user's edits of the message box: what it holds now. Undone back to
    // the text last set, it holds that text exactly again.
    void messageEdited(const QString &text);
    void messageEditsUndone();

    // The open command's part before the window is unloaded.
    void prepareReopen();
    // The pause-length command: the box's default, and the typed text applied
    // to WaitSec with the message that tells the outcome.
    QString waitSecDefault() const;
    QString changeWaitSec(const QString &typed);

    // The question and its "Question Nomber" frame, as presented.
    QString numberedQuestion(int index) const;

private:
    void InitMsgs();
    void LoadQuestions(drillfile::Records records);
    void ShowQuestion();
    void CheckAnswer();
    void OnWait();
    void endOfPass();
    void startPause();
    void showMessage(const QString &text);
    const QString &message() const;
    int drawExtraPoints();
    int drawFromPool();
    int nthOpenQuestion(int r) const;
    double unitDraw();
    int drawOneTo(int n);
    QString questionOf(int index) const;
    QString answerOf(int index) const;
    QString msg(int entry) const;

    DrillState m_state;
    DrillView *m_view = nullptr;
    RandomSource &m_random;
};
