#pragma once

// A folder whose path is longer than PATH_MAX, in a temporary folder: no
// single call takes its path, so it is made, filled and removed through
// folder descriptors.

#include "tests/support/bytefolder.h"

#include <QByteArray>

#include <climits>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class DeepFolder {
public:
    // levels folders of 200-byte names: 25 of them make a path of about 5000 bytes.
    explicit DeepFolder(int levels = 25)
    {
        if (!m_base.isValid())
            return;
        const QByteArray piece = QByteArray(199, 'd') + 'x';
        int folder = ::open(m_base.path().constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        QByteArray path = m_base.path();
        for (int i = 0; i < levels && folder >= 0; ++i) {
            const int next = ::mkdirat(folder, piece.constData(), 0700) == 0
                                 ? ::openat(folder, piece.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC)
                                 : -1;
            ::close(folder);
            folder = next;
            path += '/' + piece;
        }
        if (folder >= 0) {
            m_fd = folder;
            m_path = path;
        }
    }
    ~DeepFolder()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        const int base = ::open(m_base.path().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (base >= 0) {
            removeContents(base);
            ::close(base);
        }
    }
    DeepFolder(const DeepFolder &) = delete;
    DeepFolder &operator=(const DeepFolder &) = delete;

    bool isValid() const { return m_fd >= 0 && m_path.size() > PATH_MAX; }
    const QByteArray &path() const { return m_path; }
    // The folder at the top, which holds the deep one.
    const QByteArray &base() const { return m_base.path(); }
    // Of the deepest folder, to make entries in it.
    int fd() const { return m_fd; }

    // A file in the deepest folder.
    bool write(const QByteArray &name, const QByteArray &contents) const
    {
        const int fd = ::openat(m_fd, name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0700);
        if (fd < 0)
            return false;
        const bool written = ::write(fd, contents.constData(), size_t(contents.size())) == contents.size();
        ::close(fd);
        return written;
    }

private:
    static void removeContents(int folder)
    {
        const int listFd = ::dup(folder);
        DIR *dir = ::fdopendir(listFd);
        if (!dir) {
            ::close(listFd);
            return;
        }
        while (const dirent *entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name == "." || name == "..")
                continue;
            struct stat info {};
            if (::fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode)) {
                const int sub =
                    ::openat(folder, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (sub >= 0) {
                    removeContents(sub);
                    ::close(sub);
                }
                ::unlinkat(folder, entry->d_name, AT_REMOVEDIR);
            } else {
                ::unlinkat(folder, entry->d_name, 0);
            }
        }
        ::closedir(dir);
    }

    ByteFolder m_base;
    QByteArray m_path;
    int m_fd = -1;
};
