#include "ui/common/windowplacement.h"

#include "ui/common/twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace ui {

OuterGeometry::OuterGeometry(const QRect &outer, const QSize &minClient, int minOuterHeight)
    : m_outer(outer), m_minClient(minClient), m_minOuterHeight(minOuterHeight)
{
}

QRect keptInside(const QRect &rect, const QRect &area)
{
    if (area.isEmpty())
        return rect;
    QRect kept(rect.topLeft(), rect.size().boundedTo(area.size()));
    if (kept.right() > area.right())
        kept.moveRight(area.right());
    if (kept.bottom() > area.bottom())
        kept.moveBottom(area.bottom());
    if (kept.left() < area.left())
        kept.moveLeft(area.left());
    if (kept.top() < area.top())
        kept.moveTop(area.top());
    return kept;
}

namespace {

// The available area (without panels and docks) of the screen a window's
// frame starts on, or of the window's own screen when none holds that point.
QRect availableArea(const QWidget *window, const QPoint &topLeft)
{
    const QScreen *screen = QGuiApplication::screenAt(topLeft);
    if (!screen)
        screen = screenOf(window);
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace

void OuterGeometry::place(QWidget *window) const
{
    const QRect design = twipsToPixels(m_outer, window);
    const QRect pixels = keptInside(design, availableArea(window, design.topLeft()));
    window->move(pixels.topLeft());
    window->resize(pixels.size());
    if (m_minOuterHeight > 0)
        window->setMinimumHeight(
            std::min(twipsToPixels(m_minOuterHeight, window, Qt::Vertical), pixels.height()));
}

void OuterGeometry::fitOnceFramed(QWidget *window)
{
    if (m_fitted || window->isMinimized())
        return;
    const QWindow *handle = window->windowHandle();
    const QMargins frame = handle ? handle->frameMargins() : QMargins();
    if (frame.isNull())
        return;
    m_fitted = true;
    const QSize frameSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    const QSize client(std::max(twipsToPixels(m_outer.width(), window, Qt::Horizontal) - frameSize.width(),
                                twipsToPixels(m_minClient.width(), window, Qt::Horizontal)),
                       std::max(twipsToPixels(m_outer.height(), window, Qt::Vertical) - frameSize.height(),
                                twipsToPixels(m_minClient.height(), window, Qt::Vertical)));
    // The whole frame stays on the screen: where the frame leaves part of it
    // off, the window moves, and only a window larger than the screen's free
    // area gets smaller. A position the window manager chose inside the
    // screen stays: moving the window once it is shown would make it jump.
    const QPoint at = window->frameGeometry().topLeft();
    const QRect kept = keptInside(QRect(at, client + frameSize), availableArea(window, at));
    if (m_minOuterHeight > 0)
        window->setMinimumHeight(
            std::min(twipsToPixels(m_minOuterHeight, window, Qt::Vertical), kept.height())
            - frameSize.height());
    window->resize(kept.size() - frameSize);
    if (kept.topLeft() != at)
        window->move(kept.topLeft());
}

} // namespace ui
