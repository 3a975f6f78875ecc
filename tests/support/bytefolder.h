#pragma once

// A temporary folder for names that are not UTF-8. QTemporaryDir cannot remove
// those (Qt sees them only decoded, and a lossy name is not found), so this
// one removes its tree by the bytes of each name.

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cstdlib>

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
        ::nftw(m_path.constData(), [](const char *path, const struct stat *, int kind, FTW *) {
            if (kind == FTW_D || kind == FTW_DNR)
                ::chmod(path, 0700);
            return 0;
        }, 16, FTW_PHYS);
        ::nftw(m_path.constData(), [](const char *path, const struct stat *, int, FTW *) {
            return ::remove(path) == 0 ? 0 : 0;
        }, 16, FTW_DEPTH | FTW_PHYS);
    }
    ByteFolder(const ByteFolder &) = delete;
    ByteFolder &operator=(const ByteFolder &) = delete;

    bool isValid() const { return !m_path.isEmpty(); }
    const QByteArray &path() const { return m_path; }

private:
    QByteArray m_path;
};
