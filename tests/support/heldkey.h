#pragma once

// A key held down, as X11 delivers it: the first press, then for each repeat
// a release and a press at one server time, then the real release. Qt flags
// the repeats with isAutoRepeat(), but now and then misses one and hands it on
// as a new release and press; `flagged` false plays such a repeat.

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

class HeldKey {
public:
    HeldKey(QWidget *widget, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
        : m_widget(widget), m_key(key), m_modifiers(modifiers)
    {
    }

    void press() { send(QEvent::KeyPress, false, nextTime()); }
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
    void release() { send(QEvent::KeyRelease, false, nextTime()); }

private:
    // Server time in milliseconds; the repeat rate of a usual keyboard.
    quint64 nextTime() { return m_time += 40; }

    void send(QEvent::Type type, bool autoRepeat, quint64 at)
    {
        QKeyEvent event(type, m_key, m_modifiers, QString(), autoRepeat);
        event.setTimestamp(at);
        QSpontaneKeyEvent::setSpontaneous(&event);
        QApplication::sendEvent(m_widget, &event);
    }

    QWidget *m_widget;
    Qt::Key m_key;
    Qt::KeyboardModifiers m_modifiers;
    quint64 m_time = 100000;
};
