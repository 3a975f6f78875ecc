#pragma once

// The drill's only way to the window: what it shows and reads, by what it is,
// not by the control that shows it. Texts arrive as they are to be shown. The
// window implements it; engine tests use a plain fake.

#include "engine/drillstate.h"

#include <QString>

class DrillView {
public:
    virtual ~DrillView() = default;

    // The message area: the question, the feedback, the summary. The user may
    // edit it too, so the drill reads it back.
    virtual QString message() const = 0;
    virtual void setMessage(const QString &text) = 0;
    virtual QString answer() const = 0; // as typed
    virtual void setAnswer(const QString &text) = 0;
    // Marks all of the answer as typed, so that what the user types next
    // replaces it; the text and the focus stay.
    virtual void selectAnswer() = 0;
    virtual void setAskedCount(const QString &text) = 0; // "Q." and the count
    virtual void setScore(const QString &text) = 0;
    virtual void setElapsedSeconds(const QString &text) = 0;
    virtual void setProgress(const QString &text) = 0;

    // The pause after a judgement ticks once a second while it runs.
    virtual void startPauseTimer() = 0;
    virtual void stopPauseTimer() = 0;
    // The clock of the pass ticks once a second while it runs.
    virtual void startClock() = 0;
    virtual void stopClock() = 0;
    virtual bool clockRunning() const = 0;

    // The mode of the selected option button (NORMAL, MEMORIZE, SPEEDY);
    // NoValue when none is selected.
    virtual DrillMode selectedMode() const = 0;

    // Lines the bottom row up again after the counter may have changed width.
    virtual void arrange() = 0;
};

// Shows nothing, reads back empty texts, a stopped clock and no selected
// option: a base for stand-ins that need only part of a window.
class BlankView : public DrillView {
public:
    QString message() const override { return {}; }
    void setMessage(const QString &) override {}
    QString answer() const override { return {}; }
    void setAnswer(const QString &) override {}
    void selectAnswer() override {}
    void setAskedCount(const QString &) override {}
    void setScore(const QString &) override {}
    void setElapsedSeconds(const QString &) override {}
    void setProgress(const QString &) override {}
    void startPauseTimer() override {}
    void stopPauseTimer() override {}
    void startClock() override {}
    void stopClock() override {}
    bool clockRunning() const override { return false; }
    DrillMode selectedMode() const override { return DrillMode::NoValue; }
    void arrange() override {}
};
