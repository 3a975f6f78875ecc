/*
 * Remembers the last key release and measures the next press of that key against it, so releases
 * must be passed in too.
 */
#include "ui/common/keyrepeats.h"

#include <QKeyEvent>

#include <chrono>

namespace ui {

KeyRepeats::KeyRepeats(Clock clock)
    : m_clock(clock ? std::move(clock) : Clock([] {
          return qint64(std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count());
      }))
{
}

bool KeyRepeats::repeats(const QKeyEvent *event)
{
    if (event->type() == QEvent::KeyRelease) {
        m_released = true;
        m_releasedKey = event->key();
        m_releasedAt = event->timestamp();
        m_releasedOnClock = m_clock();
        return false;
    }
    if (event->isAutoRepeat())
        return true;
    if (!m_released || event->key() != m_releasedKey)
        return false;
    // Two known times settle it: after a release at 5000, a press at 5000 repeats, one at 5030
    // does not.
    if (m_releasedAt != 0 && event->timestamp() != 0)
        return event->timestamp() == m_releasedAt;
    // 49 ms still counts as a repeat, 50 does not.
    return m_clock() - m_releasedOnClock < RepeatGapMs;
}

} // namespace ui
