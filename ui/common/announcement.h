#pragma once

// Speaks a text that changes away from the keyboard focus. A screen reader
// presents changes of the focused control and what the user does, and keeps
// quiet about text that changes elsewhere, such as the drill's messages while
// the user types the answer. A notification is presented whenever it appears,
// so each text is given to one that nobody sees, which then appears afresh.

#include <QLabel>

namespace ui {

class Announcement final : public QLabel {
    Q_OBJECT
public:
    explicit Announcement(QWidget *parent);

    // Has a screen reader speak text now (once the window is shown: a window
    // appearing shows it with the last text given).
    void announce(const QString &text);
};

} // namespace ui
