#pragma once

// Lowers the soft address-space limit of this process to what it has mapped
// now plus some headroom, and restores it when it goes out of scope: a large
// allocation then fails as it would on a machine short of memory, while
// everything small goes on working.

#include <QtGlobal>

#include <fstream>
#include <string>

#include <sys/resource.h>

// AddressSanitizer maps terabytes of shadow memory and ends the process on a
// failed allocation instead of throwing, so a limit tells nothing there.
#if defined(__SANITIZE_ADDRESS__)
#define VELKARO_ADDRESS_LIMIT_WORKS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELKARO_ADDRESS_LIMIT_WORKS 0
#endif
#endif
#ifndef VELKARO_ADDRESS_LIMIT_WORKS
#define VELKARO_ADDRESS_LIMIT_WORKS 1
#endif

class AddressSpaceLimit {
public:
    explicit AddressSpaceLimit(qint64 headroomBytes)
    {
        m_active = ::getrlimit(RLIMIT_AS, &m_previous) == 0;
        const qint64 mapped = mappedBytes();
        if (!m_active || mapped <= 0)
            return;
        rlimit lowered = m_previous;
        lowered.rlim_cur = rlim_t(mapped + headroomBytes);
        if (m_previous.rlim_max != RLIM_INFINITY && lowered.rlim_cur > m_previous.rlim_max)
            lowered.rlim_cur = m_previous.rlim_max;
        m_active = ::setrlimit(RLIMIT_AS, &lowered) == 0;
    }
    ~AddressSpaceLimit()
    {
        if (m_active)
            ::setrlimit(RLIMIT_AS, &m_previous);
    }
    AddressSpaceLimit(const AddressSpaceLimit &) = delete;
    AddressSpaceLimit &operator=(const AddressSpaceLimit &) = delete;

    bool active() const { return m_active; }

    // VmSize of /proc/self/status in bytes, 0 when unknown.
    static qint64 mappedBytes()
    {
        std::ifstream status("/proc/self/status");
        std::string key;
        while (status >> key) {
            qint64 kib = 0;
            if (key == "VmSize:" && status >> kib)
                return kib * 1024;
        }
        return 0;
    }

private:
    rlimit m_previous{};
    bool m_active = false;
};
