#include "app/desktopsession.h"

#include <QtGlobal>

#include <sys/stat.h>
#include <unistd.h>

namespace {

bool ownedByUser(const struct stat &info)
{
    return info.st_uid == ::geteuid();
}

// What Qt asks of a runtime folder; Qt itself would change the mode of one
// that differs, which is not the program's to do.
bool isPrivateFolder(const QByteArray &path)
{
    struct stat info {};
    return !path.isEmpty() && ::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode)
           && ownedByUser(info) && (info.st_mode & 07777) == 0700;
}

bool isOwnSocket(const QByteArray &path)
{
    struct stat info {};
    return ::stat(path.constData(), &info) == 0 && S_ISSOCK(info.st_mode) && ownedByUser(info);
}

} // namespace

QByteArray userRuntimeFolder()
{
    return QByteArray("/run/user/") + QByteArray::number(::geteuid());
}

void avoidSessionSideEffects(const QByteArray &userFolder)
{
    // Qt's choice of platform theme looks for a sandbox's marker in the
    // runtime folder, and asking for that folder makes it.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && isPrivateFolder(userFolder))
        qputenv("XDG_RUNTIME_DIR", userFolder);

    // Qt's accessibility bridge asks for the session bus at the first window.
    // Without an address libdbus takes the user's bus at $XDG_RUNTIME_DIR/bus
    // and, failing that, "autolaunches" one: dbus-launch starts a dbus-daemon
    // that outlives the program and records it under ~/.dbus/session-bus.
    // "disabled:" names no transport libdbus knows: connecting fails at once,
    // and nothing is started or written.
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && isOwnSocket(runtime + "/bus"))
        return;
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}
