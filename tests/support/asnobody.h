#pragma once

// While one lives, the process acts as the user "nobody", so folder
// permissions count also in a run as root, who may read any folder. The
// whole process, not one thread: folders are listed and files read on the
// workers' threads, which may have started before. Run as another user the
// checks are that user's anyway.

#include <unistd.h>

class AsNobody {
public:
    AsNobody()
    {
        if (::geteuid() != 0)
            return;
        // The group first: without root's user id it can no longer be set.
        // glibc applies both to every thread of the process.
        m_changed = ::setegid(65534) == 0 && ::seteuid(65534) == 0;
    }
    ~AsNobody()
    {
        if (m_changed) {
            (void)::seteuid(0);
            (void)::setegid(0);
        }
    }
    AsNobody(const AsNobody &) = delete;
    AsNobody &operator=(const AsNobody &) = delete;

private:
    bool m_changed = false;
};
