#pragma once

// While one lives, this thread's file system checks are made as the user
// "nobody", so folder permissions count also in a run as root, who may read
// any folder. Run as another user the checks are that user's anyway.

#include <sys/fsuid.h>
#include <unistd.h>

class AsNobody {
public:
    AsNobody()
    {
        if (::geteuid() != 0)
            return;
        ::setfsgid(65534);
        ::setfsuid(65534);
        // setfsuid tells the id in force only through a call that fails.
        m_changed = ::setfsuid(uid_t(-1)) == 65534;
    }
    ~AsNobody()
    {
        if (m_changed) {
            ::setfsuid(0);
            ::setfsgid(0);
        }
    }
    AsNobody(const AsNobody &) = delete;
    AsNobody &operator=(const AsNobody &) = delete;

private:
    bool m_changed = false;
};
