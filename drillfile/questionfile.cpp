// The load: reading, decoding and splitting one after the other, and the
// second reading that a damaged or joined file needs.

#include "drillfile/questionfile.h"

#include "drillfile/decoding.h"
#include "drillfile/filereading.h"

#include <cerrno>
#include <new>
#include <optional>
#include <utility>

#include <sys/stat.h>

namespace drillfile {

namespace {

Loaded fromDecoded(Decoded &&decoded)
{
    Loaded loaded;
    loaded.encoding = decoded.encoding;
    if (decoded.problem != Problem::None) {
        loaded.problem = decoded.problem;
        loaded.line = decoded.line;
        return loaded;
    }
    loaded.records = splitRecords(decoded.text);
    loaded.problem = loaded.records.problem;
    loaded.line = loaded.records.line;
    return loaded;
}

Loaded outOfMemory()
{
    Loaded loaded;
    loaded.problem = Problem::OutOfMemory;
    return loaded;
}

} // namespace

Loaded parseQuestionBytes(const QByteArray &bytes)
{
    try {
        return fromDecoded(decodeQuestionBytes(bytes));
    } catch (const std::bad_alloc &) {
        return outOfMemory();
    }
}

namespace {

Loaded readFailed(ReadResult &&read)
{
    Loaded loaded;
    loaded.problem = read.problem;
    loaded.systemError = std::move(read.systemError);
    loaded.systemErrno = read.systemErrno;
    return loaded;
}

// Reads the opened file again from its start, then decodeQuestionBytes: the
// bytes and the text side by side. The same descriptor, not the name again,
// so it is the same file, and one whose path is too long for a single call
// needs no second walk to it.
Loaded loadApart(int fd)
{
    struct stat info {};
    if (::lseek(fd, 0, SEEK_SET) != 0 || ::fstat(fd, &info) != 0)
        return readFailed(readFailure(Problem::CannotOpen, errno));
    if (info.st_size > MaxFileBytes)
        return readFailed(readFailure(Problem::TooLarge));
    ReadResult read = readOpenedFile(fd, qsizetype(info.st_size));
    if (read.problem != Problem::None)
        return readFailed(std::move(read));
    Decoded decoded = decodeQuestionBytes(read.bytes);
    read.bytes = QByteArray(); // the raw bytes need not outlive the split
    return fromDecoded(std::move(decoded));
}

} // namespace

Loaded loadQuestionFile(const QByteArray &folder, const QByteArray &fileName, const ReadProgress &progress)
{
    try {
        const QByteArray path = questionFilePath(folder, fileName);
        ReadResult failure;
        qsizetype size = 0;
        const int fd = openQuestionFile(path, size, failure);
        if (fd < 0)
            return readFailed(std::move(failure));
        FdCloser closer(fd);

        // The bytes go to the upper end of the text they decode into (see
        // Target), one byte more than the file's size to see its end.
        constexpr qsizetype Slack = 64;
        const qsizetype room = size + 1;
        QString buffer(size + Slack, Qt::Uninitialized);
        char *const bytes = reinterpret_cast<char *>(buffer.data()) + 2 * buffer.size() - room;
        const qsizetype filled = readUpTo(fd, bytes, room, progress, size);
        if (filled < 0)
            return readFailed(readFailure(Problem::CannotOpen, errno));
        if (filled == room) {
            // Grown since it was looked at: read as it is now.
            buffer = QString();
            return loadApart(fd);
        }
        std::optional<Decoded> decoded;
        {
            Target inPlace(std::move(buffer));
            decoded = decodeBytes(reinterpret_cast<const uchar *>(bytes), filled, inPlace);
        }
        if (!decoded) // damaged or joined: its bytes are wanted again
            return loadApart(fd);
        return fromDecoded(std::move(*decoded));
    } catch (const std::bad_alloc &) {
        // Everything allocated on the way has been given back; the caller
        // keeps what it had.
        return outOfMemory();
    }
}

} // namespace drillfile
