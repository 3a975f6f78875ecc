/*
 * Replaces Qt's message handler while the application object is built, turning a fatal platform
 * plugin message into one plain line and an exit. Other messages go on to the handler found at
 * construction, which end() puts back.
 */
#include "app/displayfailure.h"

#include "app/commandline.h"
#include "drillfile/shownname.h"

#include <QStringList>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace {

// Shared by the whole process, as a handler is a plain function. A second report made while one is
// active would store endIfNoDisplay here, which would then call itself without end.
QtMessageHandler qtHandler = nullptr;

QString isValue(const char *name, const QByteArray &value)
{
    return QString::fromLatin1(name) + QStringLiteral(" is \"") + drillfile::displayName(value) + u'"';
}

void endIfNoDisplay(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // While the application is made, Qt's fatal message on the platform
    // plugin means that no display could be opened; any other fatal message
    // ends the program as Qt ends it.
    if (type == QtFatalMsg && message.contains(QLatin1String("platform plugin"), Qt::CaseInsensitive)) {
        const QString said =
            noDisplayMessage(qgetenv("QT_QPA_PLATFORM"), qgetenv("WAYLAND_DISPLAY"), qgetenv("DISPLAY"));
        std::fputs(said.toLocal8Bit().constData(), stderr);
        // Returning would let Qt abort; _Exit also skips static destructors.
        std::_Exit(NoDisplayStatus);
    }
    qtHandler(type, context, message);
}

} // namespace

QString noDisplayMessage(const QByteArray &platform, const QByteArray &waylandDisplay,
                         const QByteArray &x11Display)
{
    QStringList facts;
    if (!platform.isEmpty())
        facts += isValue("QT_QPA_PLATFORM", platform);
    if (!waylandDisplay.isEmpty())
        facts += isValue("WAYLAND_DISPLAY", waylandDisplay);
    if (!x11Display.isEmpty())
        facts += isValue("DISPLAY", x11Display);
    if (waylandDisplay.isEmpty() && x11Display.isEmpty())
        facts += QStringLiteral("neither DISPLAY nor WAYLAND_DISPLAY is set");
    // Never empty here: a display is named or the line above adds its fact. Three facts read "A, B
    // and C".
    QString joined = facts.takeLast();
    if (!facts.isEmpty())
        joined = facts.join(QStringLiteral(", ")) + QStringLiteral(" and ") + joined;
    return ProgramCommand + QStringLiteral(": No display can be opened; ") + joined + QStringLiteral(".\n");
}

DisplayFailureReport::DisplayFailureReport()
{
    qtHandler = qInstallMessageHandler(endIfNoDisplay);
}

void DisplayFailureReport::end()
{
    // The destructor calls this again after an explicit end().
    if (!m_active)
        return;
    m_active = false;
    qInstallMessageHandler(qtHandler);
}
