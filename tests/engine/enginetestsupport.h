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
    enum Kind { Text1, Text2, Text2Selected, Label1, Label3, Label4, Label7, Timer1, Timer2 };
    Kind kind;
    QString text;
    int interval = 0;
    // Label1, Label3, Label4: the number shown; Label7: the questions done,
    // of `total`, or -1 for the loader's count of `total` questions.
    qint64 number = 0;
    int total = 0;
};

// The questions done of a total, as Label7 would show them with a percentage.
struct ShownProgress {
    int done = -1;
    int total = -1;
    friend bool operator==(const ShownProgress &a, const ShownProgress &b)
    {
        return a.done == b.done && a.total == b.total;
    }
};

// Holds what the window would show under its controls' names, as the window
// maps the view: Timer1 and Timer2 hold their interval, 1000 running, 0
// stopped. Numbers are held as the window words them, but for the progress,
// which is held as its two numbers (the window's own tests check its
// percentage); LoadedCount is the loader's count before the first presentation.
struct FakeView final : DrillView {
    QString Text1, Text2, Label1, Label3, Label4;
    ShownProgress Label7;
    int LoadedCount = -1;
    int Timer1 = 0;
    int Timer2 = 0;
    DrillMode SelectedMode = DrillMode::Normal; // a freshly created window has Option1 selected
    int Label1Writes = 0;                       // each lays the bottom row out again
    bool Text2Selected = false;                 // all of Text2 marked; typing or setting it clears the mark
    bool Recording = false;
    std::vector<ViewCall> Log;

    void setMessage(const QString &text) override
    {
        Text1 = text;
        record({ViewCall::Text1, text});
    }
    QString answer() const override { return Text2; }
    void setAnswer(const QString &text) override
    {
        Text2 = text;
        Text2Selected = false;
        record({ViewCall::Text2, text});
    }
    void selectAnswer() override
    {
        Text2Selected = true;
        record({ViewCall::Text2Selected, Text2});
    }
    void setAskedCount(int asked) override
    {
        Label1 = expected::askedCounter(asked);
        ++Label1Writes;
        record({ViewCall::Label1, Label1, 0, asked});
    }
    void setScore(qint64 score) override
    {
        Label3 = QString::number(score);
        record({ViewCall::Label3, Label3, 0, score});
    }
    void setElapsedSeconds(int seconds) override
    {
        Label4 = QString::number(seconds);
        record({ViewCall::Label4, Label4, 0, seconds});
    }
    void setProgress(int done, int total) override
    {
        Label7 = {done, total};
        record({ViewCall::Label7, QString(), 0, done, total});
    }
    void setQuestionCount(int total) override
    {
        Label7 = {};
        LoadedCount = total;
        record({ViewCall::Label7, QString(), 0, -1, total});
    }
    void startPauseTimer() override { setInterval(Timer1, ViewCall::Timer1, 1000); }
    void stopPauseTimer() override { setInterval(Timer1, ViewCall::Timer1, 0); }
    void startClock() override { setInterval(Timer2, ViewCall::Timer2, 1000); }
    void stopClock() override { setInterval(Timer2, ViewCall::Timer2, 0); }
    bool clockRunning() const override { return Timer2 != 0; }

private:
    void setInterval(int &timer, ViewCall::Kind kind, int interval)
    {
        timer = interval;
        record({kind, QString(), interval});
    }
    void record(const ViewCall &call)
    {
        if (Recording)
            Log.push_back(call);
    }
};

// One drill over the program's run and the window that shows it, as the
// program wires them.
struct DrillRig {
    QTemporaryDir folder;
    FakeView view;
    ScriptedRandom random;
    std::unique_ptr<Drill> drill = std::make_unique<Drill>(random);

    DrillRig() { drill->attach(view); }

    const DrillState &state() const { return drill->state(); }

    // A new MAINFORM: new controls with their design values, the same drill.
    void reopenWindow()
    {
        view = FakeView();
        drill->attach(view);
    }

    // The drill resumed from its state as `change` leaves it, for states that
    // no short run of events reaches; the window stays as it is.
    template <typename Change>
    void edit(Change change)
    {
        DrillState changed = drill->state();
        change(changed);
        drill = std::make_unique<Drill>(random, std::move(changed));
        drill->attach(view);
    }

    // The load step as the window runs it, the chosen file read and checked:
    // a refused file never reaches the drill.
    LoadOutcome load()
    {
        drillfile::Records records;
        if (drill->fileChosen()) {
            drillfile::Loaded loaded =
                drillfile::loadQuestionFile(QFile::encodeName(folder.path()), state().DrillFileName);
            if (loaded.problem != drillfile::Problem::None)
                qFatal("the rig's question file was refused");
            records = std::move(loaded.records);
        }
        return drill->load(view.SelectedMode, std::move(records));
    }

    LoadOutcome loadFile(const QString &name, const QList<Record> &records)
    {
        if (!writeQuestionFile(folder.path(), name, questionFileBytes(records)))
            qFatal("cannot write %s", qPrintable(name));
        drill->chooseFile(QFile::encodeName(name));
        return load();
    }

    // The user's edit of the message box, as the window reports it.
    void editMessage(const QString &text)
    {
        view.Text1 = text;
        drill->messageEdited(text);
    }

    // Answers the question on screen as typed, then confirms with Enter.
    void typeAndEnter(const QString &typed)
    {
        view.Text2 = typed;
        view.Text2Selected = false;
        drill->enterPressed();
    }
    void answerRightly() { typeAndEnter(state().Answers.at(state().CurQ)); }

    // u that makes the pass-start draw pick question `index` of `total`.
    static double pick(int index, int total) { return (index - 0.5) / total; }
    // u that makes the extra-points draw give `value` (1..7 before the cut-off).
    static double extra(int value) { return (value - 0.5) / 7.0; }
};

inline QString rightFeedback(int extraPoints)
{
    return expected::rightFeedback(extraPoints);
}
