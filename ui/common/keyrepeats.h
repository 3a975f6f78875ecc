#pragma once

// Telling a held key's repeats from new presses.

#include <QtGlobal>

#include <functional>

class QKeyEvent;

namespace ui {

// Tells the presses that the keyboard repeats while a key is held down from
// new presses. QKeyEvent::isAutoRepeat() misses some on X11: it pairs the
// release and the press of a repeat by looking ahead in the event queue, and
// now and then the press is not there yet. Both events of a repeat carry the
// same server time, which a real release and a new press never share. Some
// paths lose that time and pass 0 (fcitx5's Qt plugin, Qt's accessibility
// bridge); then a press that follows the release of its key sooner than a
// finger can lift and press again is taken for a repeat, timed by the
// program's own monotonic clock.
class KeyRepeats {
public:
    // Milliseconds on a monotonic clock.
    using Clock = std::function<qint64()>;
    // Shorter than any release and new press of one key by hand; longer than
    // an input method or the accessibility bridge takes to pass on the two
    // events of one repeat.
    static constexpr qint64 RepeatGapMs = 50;

    // clock: the steady clock of the machine unless a test gives another.
    explicit KeyRepeats(Clock clock = {});

    // Give it every key press and release of the widget; true for a press
    // that only repeats a held key.
    bool repeats(const QKeyEvent *event);

private:
    Clock m_clock;
    bool m_released = false;
    int m_releasedKey = 0;
    quint64 m_releasedAt = 0; // server time; 0: none known
    qint64 m_releasedOnClock = 0;
};

} // namespace ui
