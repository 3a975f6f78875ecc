#pragma once

// Qt ends a program whose display it cannot open with a fatal message that
// suggests reinstalling the program, and then aborts, leaving a core dump
// where those are kept. While the application object is made, that message
// becomes one naming the display, and the program ends with status 1 like
// its other start-up errors.

#include <QByteArray>
#include <QString>

// What the program says when no display can be opened, for these values of
// QT_QPA_PLATFORM, WAYLAND_DISPLAY and DISPLAY (empty when unset).
QString noDisplayMessage(const QByteArray &platform, const QByteArray &waylandDisplay,
                         const QByteArray &x11Display);

// From construction until end(): Qt's failure to open a display is said
// plainly and ends the program; every other message goes where it went.
class DisplayFailureReport {
public:
    DisplayFailureReport();
    ~DisplayFailureReport() { end(); }
    DisplayFailureReport(const DisplayFailureReport &) = delete;
    DisplayFailureReport &operator=(const DisplayFailureReport &) = delete;

    void end();

private:
    bool m_active = true;
};

// The status the program ends with when no display can be opened.
constexpr int NoDisplayStatus = 1;
