#include "app/programfolder.h"

#include "drillfile/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QStringList>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QByteArray folderOf(const QByteArray &executablePath)
{
    const qsizetype slash = executablePath.lastIndexOf('/');
    if (slash < 0)
        return QByteArray();
    return slash == 0 ? QByteArray("/") : executablePath.left(slash);
}

namespace {

// The name the system gives a folder held open: getcwd's, which glibc finds
// at any length. The working folder moves there for that moment only, before
// any other thread exists.
QByteArray nameOfFolder(int folder)
{
    const int working = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (working < 0 || ::fchdir(folder) != 0) {
        if (working >= 0)
            ::close(working);
        return QByteArray();
    }
    char *name = ::getcwd(nullptr, 0);
    const bool back = ::fchdir(working) == 0;
    ::close(working);
    const QByteArray result = name && back ? QByteArray(name) : QByteArray();
    std::free(name);
    return result;
}

} // namespace

QByteArray folderFromArgument(const QByteArray &argv0, const struct stat &executable)
{
    const qsizetype slash = argv0.lastIndexOf('/');
    const QByteArray name = argv0.mid(slash + 1);
    if (name.isEmpty())
        return QByteArray();
    QByteArrayList candidates;
    if (slash >= 0)
        candidates.append(slash == 0 ? QByteArray("/") : argv0.left(slash));
    else
        candidates = qgetenv("PATH").split(':');
    for (QByteArray candidate : std::as_const(candidates)) {
        if (candidate.isEmpty())
            candidate = "."; // an empty PATH entry is the working folder
        const int fd = drillfile::openFolder(candidate, O_PATH);
        if (fd < 0)
            continue;
        struct stat info {};
        const bool same = ::fstatat(fd, name.constData(), &info, 0) == 0 && info.st_dev == executable.st_dev
                          && info.st_ino == executable.st_ino;
        const QByteArray folder = same ? nameOfFolder(fd) : QByteArray();
        ::close(fd);
        if (!folder.isEmpty())
            return folder;
    }
    return QByteArray();
}

QByteArray executableFolder(const char *argv0)
{
    // readlink says that a buffer was too small by filling it.
    for (qsizetype size = PATH_MAX; size <= 1024 * 1024; size *= 4) {
        QByteArray target(size, Qt::Uninitialized);
        const ssize_t length = ::readlink("/proc/self/exe", target.data(), size_t(size));
        if (length < 0)
            break;
        if (length < size) {
            target.truncate(length);
            return folderOf(target);
        }
    }
    // The kernel names no path longer than a page, yet a program runs from
    // such a folder when it is started by a relative name: find the folder
    // from the name it was started by, and check that the file there is this
    // program.
    struct stat self {};
    if (errno != ENAMETOOLONG || !argv0 || ::stat("/proc/self/exe", &self) != 0)
        return QByteArray();
    return folderFromArgument(QByteArray(argv0), self);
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
    const int fd = drillfile::openFolder(folder, O_PATH);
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
