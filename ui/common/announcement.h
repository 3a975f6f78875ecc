#pragma once

// Speaks a text that changes away from the keyboard focus. A screen reader
// presents changes of the focused control and what the user does, and keeps
// quiet about text that changes elsewhere, such as the drill's messages while
// the user types the answer. A notification is presented whenever it appears,
// so each text is given to one that nobody sees, which then appears afresh.

#include <QLabel>
#include <QObject>

#include <array>
#include <optional>

namespace ui {

// One notification: a label without text or size, its text in its name.
class Notification final : public QLabel {
    Q_OBJECT
public:
    explicit Notification(QWidget *parent);
};

class Announcer final : public QObject {
    Q_OBJECT
public:
    // The notifications are children of parent. keyboardHome is the control
    // the keys go to when the window opens.
    Announcer(QWidget *parent, QWidget *keyboardHome);

    // Has a screen reader speak text now. Before the window is first active
    // with the keyboard in keyboardHome, only the last text given is kept, and
    // spoken once it is: a screen reader introduces a window as it becomes
    // active, and the window it leaves stops whatever is being spoken then.
    void announce(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void present(const QString &text);
    void releaseHeld();

    // A screen reader busy with the keys typed reads a notification's name
    // only when it comes to its appearance, maybe after the next message:
    // each message gets the notification used longest ago.
    static constexpr std::size_t Count = 4;
    QWidget *m_keyboardHome;
    std::array<Notification *, Count> m_notifications{};
    std::size_t m_next = 0;
    bool m_opened = false;         // the window has been active with the keys in keyboardHome
    std::optional<QString> m_held; // the text to speak once it is
};

} // namespace ui
