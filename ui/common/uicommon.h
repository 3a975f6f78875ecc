#pragma once

// Pieces both windows share: twips, the fonts they name, the program icon and
// the plain message box.

#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QRect>
#include <QString>

class QWidget;

namespace ui {

// Twips (1/1440 inch) to logical pixels at the logical DPI of the widget's
// screen (the primary screen when it has none), rounded to the nearest pixel;
// and back. A rectangle converts x and width horizontally, y and height
// vertically.
int twipsToPixels(int twips, const QWidget *widget, Qt::Orientation axis = Qt::Vertical);
int pixelsToTwips(int pixels, const QWidget *widget, Qt::Orientation axis = Qt::Vertical);
QRect twipsToPixels(const QRect &twips, const QWidget *widget);

// Maps the faces the windows ask for ("ＭＳ Ｐ明朝", "Times New Roman") to
// installed faces of the same kind. Call once after the application exists.
void installFontSubstitutions();
QFont namedFont(const QString &family, qreal pointSize);

// The program icon, drawn at the given size in pixels.
QIcon programIcon();
QPixmap programIconPixmap(int size);

// A modal box (objectName "messageBox") with the message and one OK button,
// no icon. Carriage returns in the message break its lines.
void showMessage(QWidget *parent, const QString &message);

} // namespace ui
