#pragma once

// A timer on the window's thread that notes the longest gap between its
// ticks: a step that holds the thread shows up as a long gap. The bound a
// test puts on it is generous, so it catches work moved back onto the
// window's thread without timing the machine.

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <functional>

class GapProbe {
public:
    // `counts` says, at each tick, whether the gap that ended there counts.
    explicit GapProbe(std::function<bool()> counts = [] { return true; }) : m_counts(std::move(counts))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.elapsed();
            if (m_counts())
                m_longest = std::max(m_longest, now - m_last);
            m_last = now;
            ++m_ticks;
        });
        m_clock.start();
        m_timer.start();
    }

    qint64 longestGapMs() const { return m_longest; }
    int ticks() const { return m_ticks; }

private:
    std::function<bool()> m_counts;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    int m_ticks = 0;
};
