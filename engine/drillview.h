#pragma once

// The drill's only way to the window: the values of the controls it reads and
// writes. The window implements it; engine tests use a plain fake.

#include <QString>

class DrillView {
public:
    virtual ~DrillView() = default;

    virtual QString text1() const = 0; // message area; the user may edit it too
    virtual void setText1(const QString &text) = 0;
    virtual QString text2() const = 0; // answer box
    virtual void setText2(const QString &text) = 0;
    virtual void setLabel1(const QString &caption) = 0; // question counter
    virtual void setLabel3(const QString &caption) = 0; // score
    virtual void setLabel4(const QString &caption) = 0; // elapsed seconds
    virtual void setLabel7(const QString &caption) = 0; // progress

    // 1000 = one tick a second, 0 = stopped.
    virtual int timer1Interval() const = 0;
    virtual void setTimer1Interval(int milliseconds) = 0;
    virtual int timer2Interval() const = 0;
    virtual void setTimer2Interval(int milliseconds) = 0;

    // 1, 2 or 3 for Option1..Option3, 0 when none is selected.
    virtual int selectedOption() const = 0;

    // Lines the bottom row up again after the counter may have changed width.
    virtual void arrange() = 0;
};
