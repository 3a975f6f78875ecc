#pragma once

// A temporary folder for names that are not UTF-8. QTemporaryDir cannot remove
// those (Qt sees them only decoded, and a lossy name is not found), so this
// one removes its tree by the bytes of each name.

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cstdlib>

#include <fcntl.h>
#include <ftw.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

class ByteFolder {
public:
    ByteFolder()
    {
        QByteArray pattern = QFile::encodeName(QDir::tempPath()) + "/velkaro-XXXXXX";
        if (::mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~ByteFolder()
    {
        if (m_path.isEmpty())
            return;
        // Make every folder removable again first: tests take permissions away.
        ::nftw(
            m_path.constData(),
            [](const char *path, const struct stat *, int kind, FTW *) {
                if (kind == FTW_D || kind == FTW_DNR)
                    ::chmod(path, 0700);
                return 0;
            },
            16, FTW_PHYS);
        ::nftw(
            m_path.constData(),
            [](const char *path, const struct stat *, int, FTW *) { return ::remove(path) == 0 ? 0 : 0; }, 16,
            FTW_DEPTH | FTW_PHYS);
    }
    ByteFolder(const ByteFolder &) = delete;
    ByteFolder &operator=(const ByteFolder &) = delete;

    bool isValid() const { return !m_path.isEmpty(); }
    const QByteArray &path() const { return m_path; }

private:
    QByteArray m_path;
};

// A byte string literal that may hold NUL and bytes above 0x7F.
#define B(literal) QByteArray(literal, sizeof(literal) - 1)

// Creates an entry by the bytes of its name: "name" a one-record question
// file, "name/" a folder, "name>target" a symbolic link.
inline bool makeByteEntry(const QByteArray &folder, const QByteArray &entry)
{
    if (entry.endsWith('/'))
        return ::mkdir((folder + '/' + entry.chopped(1)).constData(), 0700) == 0;
    if (const qsizetype arrow = entry.indexOf('>'); arrow >= 0)
        return ::symlink(entry.mid(arrow + 1).constData(), (folder + '/' + entry.left(arrow)).constData())
               == 0;
    const int fd = ::open((folder + '/' + entry).constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0)
        return false;
    const QByteArray record("dog\tinu\r\n");
    const bool written = ::write(fd, record.constData(), size_t(record.size())) == record.size();
    ::close(fd);
    return written;
}
