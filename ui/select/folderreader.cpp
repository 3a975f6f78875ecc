#include "ui/select/folderreader.h"

#include <chrono>
#include <new>
#include <system_error>
#include <thread>

FolderReader::FolderReader(const QByteArray &folder)
{
    auto work = [shared = m_shared, folder] {
        drillfile::FolderListing listing = drillfile::listQuestionFiles(folder);
        const std::lock_guard lock(shared->mutex);
        shared->listing = std::move(listing);
        shared->done = true;
        shared->doneChanged.notify_all();
    };
    try {
        std::thread(work).detach(); // a copy: work must survive a thread that cannot start
    } catch (const std::system_error &) {
        work(); // no thread to be had: listed here, as without a worker
    } catch (const std::bad_alloc &) {
        work();
    }
}

bool FolderReader::waitFor(int ms)
{
    std::unique_lock lock(m_shared->mutex);
    return m_shared->doneChanged.wait_for(lock, std::chrono::milliseconds(ms),
                                          [this] { return m_shared->done; });
}

drillfile::FolderListing FolderReader::take()
{
    const std::lock_guard lock(m_shared->mutex);
    return std::move(m_shared->listing);
}
