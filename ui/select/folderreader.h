#pragma once

// Lists a folder on a thread of its own, so that a folder of a hundred
// thousand names never holds up the window. The window's thread waits a
// little for the listing, which is all an ordinary folder needs, and
// otherwise polls until it is there. The worker touches no QObject; a
// listing nobody waits for any more runs to its end and frees itself.

#include "drillfile/folderlisting.h"

#include <condition_variable>
#include <memory>
#include <mutex>

class FolderReader {
public:
    // Starts listing `folder`; one listing per reader.
    explicit FolderReader(const QByteArray &folder);

    // Waits up to `ms` milliseconds; true when the listing is there.
    bool waitFor(int ms);
    // The listing, once waitFor has returned true.
    drillfile::FolderListing take();

private:
    struct Shared {
        std::mutex mutex;
        std::condition_variable doneChanged;
        bool done = false;
        drillfile::FolderListing listing;
    };
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
};
