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
    enum Kind {
        Message,
        Answer,
        AnswerSelected,
        AskedCounter,
        ShownScore,
        ShownElapsed,
        Progress,
        PauseTimer,
        Clock
    };
    Kind kind;
    QString text;
    int interval = 0;
    // AskedCounter, ShownScore, ShownElapsed: the number shown; Progress: the questions done,
    // of `total`, or -1 for the loader's count of `total` questions.
    qint64 number = 0;
    int total = 0;
};

// The questions done of a total, as the progress label would show them with a percentage.
struct ShownProgress {
    int done = -1;
    int total = -1;
    friend bool operator==(const ShownProgress &a, const ShownProgress &b)
    {
        return a.done == b.done && a.total == b.total;
    }
};

// Holds what the window would show under its controls' names, as the window
// maps the view: PauseTimer and Clock hold their interval, 1000 running, 0
// stopped. Numbers are held as the window words them, but for the progress,
// which is held as its two numbers (the window's own tests check its
// percentage); LoadedCount is the loader's count before the first presentation.
struct FakeView final : DrillView {
    QString Message, Answer, AskedCounter, ShownScore, ShownElapsed;
    ShownProgress Progress;
    int LoadedCount = -1;
    int PauseTimer = 0;
    int Clock = 0;
    DrillMode SelectedMode = DrillMode::Normal; // a freshly created window has NORMAL selected
    int AskedCounterWrites = 0;                 // each lays the bottom row out again
    bool AnswerSelected = false; // all of the answer marked; typing or setting it clears the mark
    bool Recording = false;
    std::vector<ViewCall> Log;

    void setMessage(const QString &text) override
    {
        Message = text;
        record({ViewCall::Message, text});
    }
    QString answer() const override { return Answer; }
    void setAnswer(const QString &text) override
    {
        Answer = text;
        AnswerSelected = false;
        record({ViewCall::Answer, text});
    }
    void selectAnswer() override
    {
        AnswerSelected = true;
        record({ViewCall::AnswerSelected, Answer});
    }
    void setAskedCount(int asked) override
    {
        AskedCounter = expected::askedCounter(asked);
        ++AskedCounterWrites;
        record({ViewCall::AskedCounter, AskedCounter, 0, asked});
    }
    void setScore(qint64 score) override
    {
        ShownScore = QString::number(score);
        record({ViewCall::ShownScore, ShownScore, 0, score});
    }
    void setElapsedSeconds(int seconds) override
    {
        ShownElapsed = QString::number(seconds);
        record({ViewCall::ShownElapsed, ShownElapsed, 0, seconds});
    }
    void setProgress(int done, int total) override
    {
        Progress = {done, total};
        record({ViewCall::Progress, QString(), 0, done, total});
    }
    void setQuestionCount(int total) override
    {
        Progress = {};
        LoadedCount = total;
        record({ViewCall::Progress, QString(), 0, -1, total});
    }
    void startPauseTimer() override { setInterval(PauseTimer, ViewCall::PauseTimer, 1000); }
    void stopPauseTimer() override { setInterval(PauseTimer, ViewCall::PauseTimer, 0); }
    void startClock() override { setInterval(Clock, ViewCall::Clock, 1000); }
    void stopClock() override { setInterval(Clock, ViewCall::Clock, 0); }
    bool clockRunning() const override { return Clock != 0; }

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
        view.Message = text;
        drill->messageEdited(text);
    }

    // Answers the question on screen as typed, then confirms with Enter.
    void typeAndEnter(const QString &typed)
    {
        view.Answer = typed;
        view.AnswerSelected = false;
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
