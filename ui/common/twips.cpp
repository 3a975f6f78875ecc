/*
 * Converts between twips and logical pixels: the widget overloads read the screen's DPI anew on
 * each call and pass it to the plain overloads, which do the arithmetic.
 */
#include "ui/common/twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace ui {

QScreen *screenOf(const QWidget *widget)
{
    if (widget)
        if (QScreen *screen = widget->screen())
            return screen;
    return QGuiApplication::primaryScreen();
}

namespace {

constexpr double TwipsPerInch = 1440.0;

// Logical DPI: with QT_SCALE_FACTOR or a HiDPI screen the layout stays in
// logical units and Qt scales the drawing.
double logicalDpi(const QWidget *widget, Qt::Orientation axis)
{
    const QScreen *screen = screenOf(widget);
    if (!screen)
        return 96.0;
    return axis == Qt::Horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY();
}

} // namespace

int twipsToPixels(int twips, double dotsPerInch)
{
    return qRound(twips * dotsPerInch / TwipsPerInch);
}

int pixelsToTwips(int pixels, double dotsPerInch)
{
    // Rounding makes a round trip inexact: at 96 DPI, 100 twips give 7 pixels, and those give back
    // 105 twips.
    return qRound(pixels * TwipsPerInch / dotsPerInch);
}

QRect twipsToPixels(const QRect &twips, double dotsPerInchX, double dotsPerInchY)
{
    // Size is rounded apart from position, so the far edge can be a pixel off: at 96 DPI, x 7 and
    // width 7 both give 0, though 14 twips give 1.
    return QRect(twipsToPixels(twips.x(), dotsPerInchX), twipsToPixels(twips.y(), dotsPerInchY),
                 twipsToPixels(twips.width(), dotsPerInchX), twipsToPixels(twips.height(), dotsPerInchY));
}

int twipsToPixels(int twips, const QWidget *widget, Qt::Orientation axis)
{
    return twipsToPixels(twips, logicalDpi(widget, axis));
}

int pixelsToTwips(int pixels, const QWidget *widget, Qt::Orientation axis)
{
    return pixelsToTwips(pixels, logicalDpi(widget, axis));
}

QRect twipsToPixels(const QRect &twips, const QWidget *widget)
{
    return twipsToPixels(twips, logicalDpi(widget, Qt::Horizontal), logicalDpi(widget, Qt::Vertical));
}

} // namespace ui
