#pragma once

// Pieces both windows share: twips, the outer size kept once the frame is
// known, the fonts they name, the program icon, the plain message box and
// telling a held key's repeats from a new press.

#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>

class QKeyEvent;
class QWidget;

namespace ui {

// Twips (1/1440 inch) to logical pixels at the logical DPI of the widget's
// screen (the primary screen when it has none), rounded to the nearest pixel;
// and back. A rectangle converts x and width horizontally, y and height
// vertically.
int twipsToPixels(int twips, const QWidget *widget, Qt::Orientation axis = Qt::Vertical);
int pixelsToTwips(int pixels, const QWidget *widget, Qt::Orientation axis = Qt::Vertical);
QRect twipsToPixels(const QRect &twips, const QWidget *widget);
// The same at a given logical DPI, one for each axis.
int twipsToPixels(int twips, double dotsPerInch);
int pixelsToTwips(int pixels, double dotsPerInch);
QRect twipsToPixels(const QRect &twips, double dotsPerInchX, double dotsPerInchY);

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

// The faces the windows ask for.
inline const QString MinchoFace = QStringLiteral("ＭＳ Ｐ明朝");
inline const QString TimesFace = QStringLiteral("Times New Roman");

// Maps MinchoFace and TimesFace to installed faces of the same kind. Call
// once after the application exists.
void installFontSubstitutions();
QFont namedFont(const QString &family, qreal pointSize);

// Lays out each character `text` holds once, in `font`, on an image: the
// faces of its scripts are then found and their files read, which the first
// drawing of a long field in a script the face lacks would otherwise do on
// the window's thread. Meant for a worker thread; draws nothing on screen.
void prepareFontsFor(const QString &text, const QFont &font);

// The program icon, drawn at the given size in pixels.
QIcon programIcon();
QPixmap programIconPixmap(int size);

// A modal box (objectName "messageBox") with the message and one OK button,
// no icon. Carriage returns in the message break its lines.
void showMessage(QWidget *parent, const QString &message);

// Tells the presses that the keyboard repeats while a key is held down from
// new presses. QKeyEvent::isAutoRepeat() misses some on X11: it pairs the
// release and the press of a repeat by looking ahead in the event queue, and
// now and then the press is not there yet. Both events of a repeat carry the
// same server time, which a real release and a new press never share. Some
// paths lose that time and pass 0 (fcitx5's Qt plugin, Qt's accessibility
// bridge); then a press that follows the release of its key sooner than a
// finger can lift and press again is taken for a repeat, timed by the
// program's own monotonic clock.
class KeyRepeats {
public:
    // Milliseconds on a monotonic clock.
    using Clock = std::function<qint64()>;
    // Shorter than any release and new press of one key by hand; longer than
    // an input method or the accessibility bridge takes to pass on the two
    // events of one repeat.
    static constexpr qint64 RepeatGapMs = 50;

    // clock: the steady clock of the machine unless a test gives another.
    explicit KeyRepeats(Clock clock = {});

    // Give it every key press and release of the widget; true for a press
    // that only repeats a held key.
    bool repeats(const QKeyEvent *event);

private:
    Clock m_clock;
    bool m_released = false;
    int m_releasedKey = 0;
    quint64 m_releasedAt = 0; // server time; 0: none known
    qint64 m_releasedOnClock = 0;
};

} // namespace ui
