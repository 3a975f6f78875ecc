#pragma once

// A key held down, as X11 delivers it: the first press, then for each repeat
// a release and a press at one server time, then the real release. Qt flags
// the repeats with isAutoRepeat(), but now and then misses one and hands it on
// as a new release and press; `flagged` false plays such a repeat. With
// ServerTime::Lost every event carries the time 0, as fcitx5 and Qt's
// accessibility bridge pass them on: the events of a repeat then follow each
// other at once, and a new press comes only after a human pause.

#include "ui/common/keyrepeats.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

enum class ServerTime { Kept, Lost };
Q_DECLARE_METATYPE(ServerTime)

class HeldKey {
public:
    HeldKey(QWidget *widget, Qt::Key key, Qt::KeyboardModifiers modifiers = {},
            ServerTime serverTime = ServerTime::Kept)
        : m_widget(widget), m_key(key), m_modifiers(modifiers), m_serverTime(serverTime)
    {
    }

    void press()
    {
        // No hand lifts a key and presses it again quicker than this.
        if (m_serverTime == ServerTime::Lost && m_sinceRelease.isValid())
            while (!m_sinceRelease.hasExpired(2 * ui::KeyRepeats::RepeatGapMs))
                QTest::qSleep(5);
        send(QEvent::KeyPress, false, nextTime());
    }
    void repeat(bool flagged = true)
    {
        const quint64 at = nextTime();
        send(QEvent::KeyRelease, flagged, at);
        send(QEvent::KeyPress, flagged, at);
    }
    void repeats(int count)
    {
        for (int i = 0; i < count; ++i)
            repeat(i % 2 == 0); // every other one as Qt sometimes misses it
    }
    void release()
    {
        send(QEvent::KeyRelease, false, nextTime());
        m_sinceRelease.start();
    }

private:
    // Server time in milliseconds; the repeat rate of a usual keyboard.
    quint64 nextTime() { return m_time += 40; }

    void send(QEvent::Type type, bool autoRepeat, quint64 at)
    {
        QKeyEvent event(type, m_key, m_modifiers, QString(), autoRepeat);
        event.setTimestamp(m_serverTime == ServerTime::Kept ? at : 0);
        QSpontaneKeyEvent::setSpontaneous(&event);
        QApplication::sendEvent(m_widget, &event);
    }

    QWidget *m_widget;
    Qt::Key m_key;
    Qt::KeyboardModifiers m_modifiers;
    ServerTime m_serverTime;
    quint64 m_time = 100000;
    QElapsedTimer m_sinceRelease;
};
