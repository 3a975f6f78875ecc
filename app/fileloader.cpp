#include "app/fileloader.h"

#include <atomic>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

namespace {
// Often enough for a progress bar to move smoothly and for a finished load
// to be taken up without a noticeable delay.
constexpr int PollMs = 15;

std::atomic<int> runningWorkers{0};
} // namespace

struct FileLoader::Shared {
    std::atomic<qint64> bytesRead{0};
    std::atomic<qint64> fileSize{-1};
    std::atomic<bool> done{false};
    std::atomic<bool> abandoned{false}; // nobody waits for the result any more
    drillfile::Loaded result;           // written by the worker before done, read after it
};

FileLoader::FileLoader(QByteArray folder, QByteArray fileName, Prepare prepare, QObject *parent)
    : QObject(parent), m_folder(std::move(folder)), m_fileName(std::move(fileName)),
      m_prepare(std::move(prepare)), m_shared(std::make_shared<Shared>())
{
    m_poll.setInterval(PollMs);
    connect(&m_poll, &QTimer::timeout, this, &FileLoader::poll);
}

FileLoader::~FileLoader()
{
    m_shared->abandoned.store(true);
}

void FileLoader::start()
{
    m_started.start();
    m_poll.start();
    auto work = [shared = m_shared, folder = m_folder, fileName = m_fileName, prepare = m_prepare] {
        shared->result = drillfile::loadQuestionFile(folder, fileName, [&shared](qint64 read, qint64 size) {
            shared->fileSize.store(size, std::memory_order_relaxed);
            shared->bytesRead.store(read, std::memory_order_relaxed);
        });
        try {
            if (prepare && shared->result.problem == drillfile::Problem::None && !shared->abandoned.load())
                prepare(shared->result);
        } catch (const std::bad_alloc &) {
            // Only a head start: the window does the same when it first draws.
        }
        shared->done.store(true, std::memory_order_release);
        runningWorkers.fetch_sub(1);
    };
    runningWorkers.fetch_add(1);
    try {
        std::thread(work).detach(); // a copy: work must survive a thread that cannot start
    } catch (const std::system_error &) {
        // No thread to be had (a process short of memory): the file is then
        // loaded here, as it would have been without a worker.
        work();
    } catch (const std::bad_alloc &) {
        work();
    }
}

int FileLoader::workersRunning()
{
    return runningWorkers.load();
}

drillfile::Loaded FileLoader::take()
{
    return std::move(m_shared->result);
}

void FileLoader::poll()
{
    if (m_shared->done.load(std::memory_order_acquire)) {
        m_poll.stop();
        emit finished();
        return;
    }
    if (m_started.elapsed() >= AnnounceAfterMs)
        emit stillLoading(m_shared->bytesRead.load(std::memory_order_relaxed),
                          m_shared->fileSize.load(std::memory_order_relaxed));
}
