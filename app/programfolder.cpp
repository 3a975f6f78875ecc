#include "app/programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QStringList>

#include <climits>

#include <fcntl.h>
#include <unistd.h>

QByteArray folderOf(const QByteArray &executablePath)
{
    const qsizetype slash = executablePath.lastIndexOf('/');
    if (slash < 0)
        return QByteArray();
    return slash == 0 ? QByteArray("/") : executablePath.left(slash);
}

QByteArray executableFolder()
{
    // A path may be longer than PATH_MAX; readlink says so by filling the buffer.
    for (qsizetype size = PATH_MAX; size <= 1024 * 1024; size *= 4) {
        QByteArray target(size, Qt::Uninitialized);
        const ssize_t length = ::readlink("/proc/self/exe", target.data(), size_t(size));
        if (length <= 0)
            return QByteArray();
        if (length < size) {
            target.truncate(length);
            return folderOf(target);
        }
    }
    return QByteArray();
}

void keepOutOfPluginPaths(const QByteArray &folder)
{
    // Qt adds the executable's folder to its plugin paths while the
    // application is being built, and loads the platform plugin in that same
    // constructor: too early to take it out afterwards. What the constructor
    // does keep is a change made beforehand: it replays the paths set then
    // over the ones it computes, leaving out every path that had been
    // removed. So the folder goes into the list first, through
    // QT_PLUGIN_PATH (the only way in before the application exists), and is
    // removed again. Its /proc/self/fd name has no ':' to split it.
    const int fd = ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return; // then Qt cannot look into it either
    const QString path = QDir(QStringLiteral("/proc/self/fd/%1").arg(fd)).canonicalPath();
    const QString qtPlugins = QDir(QLibraryInfo::path(QLibraryInfo::PluginsPath)).canonicalPath();
    const bool userSet = qEnvironmentVariableIsSet("QT_PLUGIN_PATH");
    const QByteArray userPaths = qgetenv("QT_PLUGIN_PATH");
    bool userAsked = false;
    for (const QString &entry : QFile::decodeName(userPaths).split(QDir::listSeparator(), Qt::SkipEmptyParts))
        userAsked = userAsked || QDir(entry).canonicalPath() == path;

    // A user who names the folder in QT_PLUGIN_PATH wants its plugins, and
    // Qt's own plugin folder must stay whatever is beside it.
    if (!path.isEmpty() && !userAsked && path != qtPlugins) {
        qputenv("QT_PLUGIN_PATH", QByteArray("/proc/self/fd/") + QByteArray::number(fd));
        QStringList paths = QCoreApplication::libraryPaths();
        if (userSet)
            qputenv("QT_PLUGIN_PATH", userPaths);
        else
            qunsetenv("QT_PLUGIN_PATH");
        paths.removeAll(path);
        QCoreApplication::setLibraryPaths(paths);
    }
    ::close(fd);
}
