#pragma once

// The drill's only way to the window: what it shows and reads, by what it is,
// not by the control that shows it. Texts arrive as they are to be shown,
// numbers as values for the window to word. What the user changes in the
// message box comes back as the drill's messageEdited event. The window
// implements it; engine tests use a plain fake.

#include <QString>

class DrillView {
public:
    virtual ~DrillView() = default;

    // The message area: the question, the feedback, the summary.
    virtual void setMessage(const QString &text) = 0;
    virtual QString answer() const = 0; // as typed
    virtual void setAnswer(const QString &text) = 0;
    // Marks all of the answer as typed, so that what the user types next
    // replaces it; the text and the focus stay.
    virtual void selectAnswer() = 0;
    // The counter of questions asked; its width sets the bottom row's layout.
    virtual void setAskedCount(int asked) = 0;
    virtual void setScore(qint64 score) = 0;
    virtual void setElapsedSeconds(int seconds) = 0;
    // Questions done in the pass, of `total`, with the percentage.
    virtual void setProgress(int done, int total) = 0;
    // The loaded file's count of questions, before the first presentation.
    virtual void setQuestionCount(int total) = 0;

    // The pause after a judgement ticks once a second while it runs.
    virtual void startPauseTimer() = 0;
    virtual void stopPauseTimer() = 0;
    // The clock of the pass ticks once a second while it runs.
    virtual void startClock() = 0;
    virtual void stopClock() = 0;
    virtual bool clockRunning() const = 0;
};

// Shows nothing, reads back an empty answer and a stopped clock: a base for
// stand-ins that need only part of a window.
class BlankView : public DrillView {
public:
    void setMessage(const QString &) override {}
    QString answer() const override { return {}; }
    void setAnswer(const QString &) override {}
    void selectAnswer() override {}
    void setAskedCount(int) override {}
    void setScore(qint64) override {}
    void setElapsedSeconds(int) override {}
    void setProgress(int, int) override {}
    void setQuestionCount(int) override {}
    void startPauseTimer() override {}
    void stopPauseTimer() override {}
    void startClock() override {}
    void stopClock() override {}
    bool clockRunning() const override { return false; }
};
