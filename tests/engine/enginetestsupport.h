#pragma once

// What every engine test needs: a window made of plain fields, a random source
// that hands out scripted values, and a program folder with question files.

#include "engine/drill.h"
#include "engine/drillstate.h"
#include "engine/drillview.h"
#include "engine/randomsource.h"

#include "testkit/scriptedrandom.h"
#include "tests/support/expectedtexts.h"
#include "tests/support/questionfiles.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <vector>

// Every write the drill makes, in order, so a check can follow one event step by step.
struct ViewCall {
    enum Kind { Text1, Text2, Text2Selected, Label1, Label3, Label4, Label7, Timer1, Timer2, Arrange };
    Kind kind;
    QString text;
    int interval = 0;
};

// Holds what the window would show under its controls' names, as the window
// maps the view: Timer1 and Timer2 hold their interval, 1000 running, 0 stopped.
struct FakeView final : DrillView {
    QString Text1, Text2, Label1, Label3, Label4, Label7;
    int Timer1 = 0;
    int Timer2 = 0;
    DrillMode SelectedMode = DrillMode::Normal; // a freshly created window has Option1 selected
    int ArrangeCalls = 0;
    bool Text2Selected = false; // all of Text2 marked; typing or setting it clears the mark
    bool Recording = false;
    std::vector<ViewCall> Log;

    QString message() const override { return Text1; }
    void setMessage(const QString &text) override
    {
        Text1 = text;
        record(ViewCall::Text1, text);
    }
    QString answer() const override { return Text2; }
    void setAnswer(const QString &text) override
    {
        Text2 = text;
        Text2Selected = false;
        record(ViewCall::Text2, text);
    }
    void selectAnswer() override
    {
        Text2Selected = true;
        record(ViewCall::Text2Selected, Text2);
    }
    void setAskedCount(const QString &text) override
    {
        Label1 = text;
        record(ViewCall::Label1, text);
    }
    void setScore(const QString &text) override
    {
        Label3 = text;
        record(ViewCall::Label3, text);
    }
    void setElapsedSeconds(const QString &text) override
    {
        Label4 = text;
        record(ViewCall::Label4, text);
    }
    void setProgress(const QString &text) override
    {
        Label7 = text;
        record(ViewCall::Label7, text);
    }
    void startPauseTimer() override { setInterval(Timer1, ViewCall::Timer1, 1000); }
    void stopPauseTimer() override { setInterval(Timer1, ViewCall::Timer1, 0); }
    void startClock() override { setInterval(Timer2, ViewCall::Timer2, 1000); }
    void stopClock() override { setInterval(Timer2, ViewCall::Timer2, 0); }
    bool clockRunning() const override { return Timer2 != 0; }
    DrillMode selectedMode() const override { return SelectedMode; }
    void arrange() override
    {
        ++ArrangeCalls;
        record(ViewCall::Arrange, QString());
    }

private:
    void setInterval(int &timer, ViewCall::Kind kind, int interval)
    {
        timer = interval;
        record(kind, QString(), interval);
    }
    void record(ViewCall::Kind kind, const QString &text, int interval = 0)
    {
        if (Recording)
            Log.push_back({kind, text, interval});
    }
};

// One drill window over one state, as the program wires them.
struct DrillRig {
    QTemporaryDir folder;
    DrillState state;
    FakeView view;
    ScriptedRandom random;
    std::unique_ptr<Drill> drill;

    DrillRig() { reopenWindow(); }

    // A new MAINFORM: new controls with their design values, the same state.
    void reopenWindow()
    {
        view = FakeView();
        drill = std::make_unique<Drill>(state, view, random, QFile::encodeName(folder.path()));
    }

    LoadOutcome loadFile(const QString &name, const QList<Record> &records)
    {
        if (!writeQuestionFile(folder.path(), name, questionFileBytes(records)))
            return LoadOutcome::Refused;
        state.DrillFileName = QFile::encodeName(name);
        state.FileChosen = FileChoice::Chosen;
        return drill->load();
    }

    // Answers the question on screen as typed, then confirms with Enter.
    void typeAndEnter(const QString &typed)
    {
        view.Text2 = typed;
        view.Text2Selected = false;
        drill->enterPressed();
    }
    void answerRightly() { typeAndEnter(state.Answers.at(state.CurQ)); }

    // u that makes the pass-start draw pick question `index` of `total`.
    static double pick(int index, int total) { return (index - 0.5) / total; }
    // u that makes the extra-points draw give `value` (1..7 before the cut-off).
    static double extra(int value) { return (value - 0.5) / 7.0; }
};

inline QString rightFeedback(int extraPoints)
{
    return expected::rightFeedback(extraPoints);
}
