#pragma once

// Where a window goes on the screen: its design position and outer size,
// kept inside the screen's free area.

#include <QRect>
#include <QSize>

class QWidget;

namespace ui {

// rect moved, and only where it is larger than area shrunk, so that it lies
// inside area; an empty area keeps it as it is.
QRect keptInside(const QRect &rect, const QRect &area);

// A window's design position and outer size, frame included, in twips. A
// window manager tells the frame only after it has mapped the window, so
// until then the whole outer size is the window's own; once the frame is
// known, the frame is taken off, once. Either way the window keeps to the
// available area of its screen (keptInside).
class OuterGeometry {
public:
    // minClient: the client area never gets less, whatever the frame takes.
    // minOuterHeight: the window's minimum height, frame included; 0 for none.
    explicit OuterGeometry(const QRect &outer, const QSize &minClient = QSize(), int minOuterHeight = 0);

    // Moves and sizes a window whose frame is not known yet.
    void place(QWidget *window) const;
    // Call on every move and resize; does its work the first time the frame
    // is known while the window is not minimized.
    void fitOnceFramed(QWidget *window);

private:
    QRect m_outer;
    QSize m_minClient;
    int m_minOuterHeight;
    bool m_fitted = false;
};

} // namespace ui
