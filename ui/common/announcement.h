#pragma once

// Speaks a text that changes away from the keyboard focus. A screen reader
// presents changes of the focused control and what the user does, and keeps
// quiet about text that changes elsewhere, such as the drill's messages while
// the user types the answer. A notification is presented whenever it appears,
// so each text is given to one that nobody sees, which then appears afresh.

#include <QLabel>

#include <array>

namespace ui {

// One notification: a label without text or size, its text in its name.
class Notification final : public QLabel {
    Q_OBJECT
public:
    explicit Notification(QWidget *parent);
};

class Announcer {
public:
    // The notifications are children of parent.
    explicit Announcer(QWidget *parent);

    // Has a screen reader speak text now, or, in a window not shown yet, as
    // the window appears (the last text given before).
    void announce(const QString &text);

private:
    // A screen reader busy with the keys typed reads a notification's name
    // only when it comes to its appearance, maybe after the next message:
    // each message gets the notification used longest ago.
    static constexpr std::size_t Count = 4;
    QWidget *m_parent;
    std::array<Notification *, Count> m_notifications{};
    std::size_t m_next = 0;
};

} // namespace ui
