#include "drillfile/filereading.h"

#include "drillfile/paths.h"

#include <algorithm>
#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <sys/stat.h>

namespace drillfile {

ReadResult readFailure(Problem problem, int error)
{
    ReadResult result;
    result.problem = problem;
    result.systemErrno = error;
    if (error != 0)
        result.systemError = qt_error_string(error);
    return result;
}

QByteArray questionFilePath(const QByteArray &folder, const QByteArray &fileName)
{
    if (folder.endsWith('/'))
        return folder + fileName;
    return folder + '/' + fileName;
}

int openQuestionFile(const QByteArray &native, qsizetype &size, ReadResult &failure)
{
    // A path too long for one call is opened from its folder.
    int folder = AT_FDCWD;
    QByteArray name = native;
    if (native.size() >= PATH_MAX) {
        const qsizetype slash = native.lastIndexOf('/');
        folder = openFolder(slash > 0 ? native.left(slash) : QByteArray("/"), O_PATH);
        if (folder < 0)
            return failure = readFailure(Problem::CannotOpen, errno), -1;
        name = native.mid(slash + 1);
    }
    const FdCloser folderCloser(folder);

    // Look before opening: opening a device or a FIFO can have effects of its own.
    struct stat info {};
    if (::fstatat(folder, name.constData(), &info, 0) != 0)
        return failure = readFailure(Problem::CannotOpen, errno), -1;
    if (!S_ISREG(info.st_mode))
        return failure = readFailure(Problem::NotRegularFile), -1;
    if (info.st_size > MaxFileBytes)
        return failure = readFailure(Problem::TooLarge), -1;

    // The name may have been replaced since the look, so check what was opened.
    const int fd = ::openat(folder, name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return failure = readFailure(Problem::CannotOpen, errno), -1;
    const int error = ::fstat(fd, &info) != 0 ? errno : 0;
    if (error != 0 || !S_ISREG(info.st_mode) || info.st_size > MaxFileBytes) {
        ::close(fd);
        failure = error != 0               ? readFailure(Problem::CannotOpen, error)
                  : !S_ISREG(info.st_mode) ? readFailure(Problem::NotRegularFile)
                                           : readFailure(Problem::TooLarge);
        return -1;
    }
    size = qsizetype(info.st_size);
    return fd;
}

namespace {

// How much a read that reports its progress reads at a time.
constexpr qsizetype ProgressStep = 1024 * 1024;

} // namespace

qsizetype readUpTo(int fd, char *into, qsizetype room, const ReadProgress &progress, qint64 fileSize,
                   qint64 before)
{
    qsizetype filled = 0;
    while (filled < room) {
        // In pieces only for whoever follows the progress: one read is quickest.
        const qsizetype wanted = progress ? std::min<qsizetype>(room - filled, ProgressStep) : room - filled;
        const ssize_t got = ::read(fd, into + filled, size_t(wanted));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (got == 0)
            break;
        filled += got;
        if (progress)
            progress(before + filled, fileSize);
    }
    return filled;
}

ReadResult readOpenedFile(int fd, qsizetype size, const ReadProgress &progress)
{
    // One byte more than the file's size lets the end be seen without growing
    // the buffer. A file that grows while it is read is read to its end, but
    // never more than one byte past the limit.
    QByteArray bytes(size + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    for (;;) {
        const qsizetype got =
            readUpTo(fd, bytes.data() + filled, bytes.size() - filled, progress, size, filled);
        if (got < 0)
            return readFailure(Problem::CannotOpen, errno);
        filled += got;
        if (filled < bytes.size())
            break;
        if (filled > MaxFileBytes)
            return readFailure(Problem::TooLarge);
        bytes.resize(std::min<qsizetype>(filled + 64 * 1024, MaxFileBytes + 1));
    }
    bytes.truncate(filled);

    ReadResult result;
    result.bytes = std::move(bytes);
    return result;
}

ReadResult readQuestionFile(const QByteArray &native, const ReadProgress &progress)
{
    ReadResult failure;
    qsizetype size = 0;
    const int fd = openQuestionFile(native, size, failure);
    if (fd < 0)
        return failure;
    const FdCloser closer(fd);
    return readOpenedFile(fd, size, progress);
}

} // namespace drillfile
