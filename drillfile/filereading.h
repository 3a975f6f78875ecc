#pragma once

// Opening and reading a question file as raw bytes, shared by the plain read
// (readQuestionFile) and the load that reads into the text it decodes into.

#include "drillfile/questionfile.h"

#include <QByteArray>

#include <unistd.h>

namespace drillfile {

// Closes a descriptor on every way out of a read.
class FdCloser {
public:
    explicit FdCloser(int fd) : m_fd(fd) {}
    ~FdCloser()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FdCloser(const FdCloser &) = delete;
    FdCloser &operator=(const FdCloser &) = delete;

private:
    int m_fd;
};

// A refused read; error, when not 0, is the errno it failed with.
ReadResult readFailure(Problem problem, int error = 0);

// Opens a question file after looking at what it is; the descriptor, or -1
// with the failure.
int openQuestionFile(const QByteArray &native, qsizetype &size, ReadResult &failure);

// Reads up to room bytes; how many, or -1 with errno set.
// progress, when given, hears of before + the bytes read so far, out of fileSize.
qsizetype readUpTo(int fd, char *into, qsizetype room, const ReadProgress &progress = {},
                   qint64 fileSize = -1, qint64 before = 0);

// Reads an opened question file from its start; size is what it held when
// it was looked at.
ReadResult readOpenedFile(int fd, qsizetype size, const ReadProgress &progress = {});

} // namespace drillfile
