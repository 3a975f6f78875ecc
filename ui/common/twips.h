#pragma once

// Twips (1/1440 inch), the unit the windows' design is given in, to logical
// pixels and back.

#include <QRect>
#include <Qt>

class QScreen;
class QWidget;

namespace ui {

// Twips to logical pixels at the logical DPI of the widget's screen (the
// primary screen when it has none), rounded to the nearest pixel; and back. A
// rectangle converts x and width horizontally, y and height vertically.
int twipsToPixels(int twips, const QWidget *widget, Qt::Orientation axis = Qt::Vertical);
int pixelsToTwips(int pixels, const QWidget *widget, Qt::Orientation axis = Qt::Vertical);
QRect twipsToPixels(const QRect &twips, const QWidget *widget);
// The same at a given logical DPI, one for each axis.
int twipsToPixels(int twips, double dotsPerInch);
int pixelsToTwips(int pixels, double dotsPerInch);
QRect twipsToPixels(const QRect &twips, double dotsPerInchX, double dotsPerInchY);

// The screen a widget is on, or the primary screen when it has none; null
// only when there is no screen at all.
QScreen *screenOf(const QWidget *widget);

} // namespace ui
