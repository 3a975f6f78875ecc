#include "drillfile/paths.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace drillfile {

int openFolder(const QByteArray &path, int flags)
{
    flags |= O_DIRECTORY | O_CLOEXEC;
    if (path.size() < PATH_MAX)
        return ::open(path.constData(), flags);

    // Each piece ends at a '/', so every name stays whole; the walk from one
    // piece to the next is the one the system makes inside a single call.
    int folder = AT_FDCWD;
    qsizetype start = 0;
    if (path.startsWith('/')) {
        folder = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0)
            return -1;
    }
    for (;;) {
        // A piece starting with '/' would start again from the root.
        while (start < path.size() && path[start] == '/')
            ++start;
        const qsizetype left = path.size() - start;
        qsizetype end = path.size();
        if (left >= PATH_MAX) {
            const qsizetype slash = path.lastIndexOf('/', start + PATH_MAX - 1);
            if (slash <= start) {
                if (folder != AT_FDCWD)
                    ::close(folder);
                errno = ENAMETOOLONG;
                return -1;
            }
            end = slash;
        }
        const bool last = end == path.size();
        const QByteArray piece = end > start ? path.mid(start, end - start) : QByteArray(".");
        const int next = ::openat(folder, piece.constData(), last ? flags : O_PATH | O_DIRECTORY | O_CLOEXEC);
        const int error = errno;
        if (folder != AT_FDCWD)
            ::close(folder);
        if (next < 0 || last) {
            errno = error;
            return next;
        }
        folder = next;
        start = end + 1;
    }
}

namespace {

// The path without ".", ".." or links; empty (with errno set) when it cannot be resolved.
QByteArray realPath(const QByteArray &path)
{
    char *resolved = ::realpath(path.constData(), nullptr);
    if (!resolved)
        return QByteArray();
    QByteArray result(resolved);
    ::free(resolved);
    return result;
}

// errno of opening the path for reading, 0 when it opens.
int openError(const QByteArray &path, int flags)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | flags);
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

} // namespace

NamedPath resolvePath(const QByteArray &path)
{
    NamedPath named;
    // A NUL (from a percent-encoded URL) would cut the name short and name another file.
    if (path.isEmpty() || path.contains('\0')) {
        named.error = ENOENT;
        return named;
    }
    struct stat info {};
    if (::stat(path.constData(), &info) != 0) {
        named.error = errno;
        return named;
    }
    if (S_ISDIR(info.st_mode)) {
        named.folder = realPath(path);
        if (named.folder.isEmpty()) {
            named.error = errno;
            return named;
        }
        named.kind = PathKind::Folder;
        named.error = openError(path, O_DIRECTORY);
        return named;
    }
    if (!S_ISREG(info.st_mode)) {
        named.kind = PathKind::Other;
        return named;
    }
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray parent = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
    named.folder = realPath(parent);
    if (named.folder.isEmpty()) {
        named.error = errno;
        return named;
    }
    named.kind = PathKind::File;
    named.fileName = path.mid(slash + 1);
    named.error = openError(path, 0);
    return named;
}

} // namespace drillfile
