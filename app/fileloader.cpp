#include "app/fileloader.h"

#include "ui/common/workers.h"

#include <QPromise>
#include <QtConcurrent>
#include <QTimer>

#include <new>
#include <utility>

FileLoader::FileLoader(QByteArray folder, QByteArray fileName, Prepare prepare, QObject *parent)
    : QObject(parent), m_folder(std::move(folder)), m_fileName(std::move(fileName)),
      m_prepare(std::move(prepare))
{
    connect(&m_watcher, &QFutureWatcherBase::progressValueChanged, this, [this] {
        if (m_started.elapsed() >= AnnounceAfterMs)
            announce();
    });
    connect(&m_watcher, &QFutureWatcherBase::finished, this, &FileLoader::finished);
}

FileLoader::~FileLoader()
{
    // The worker runs on to its end unwatched; it is not waited for.
    m_abandoned->store(true);
}

void FileLoader::start()
{
    m_started.start();
    auto work = [folder = m_folder, fileName = m_fileName, prepare = m_prepare,
                 abandoned = m_abandoned](QPromise<drillfile::Loaded> &promise) {
        qint64 knownSize = -1;
        drillfile::Loaded loaded =
            drillfile::loadQuestionFile(folder, fileName, [&](qint64 read, qint64 size) {
                if (size != knownSize) {
                    knownSize = size;
                    promise.setProgressRange(0, int(size));
                }
                promise.setProgressValue(int(read));
            });
        try {
            if (prepare && loaded.problem == drillfile::Problem::None && !abandoned->load())
                prepare(loaded);
        } catch (const std::bad_alloc &) {
            // Only a head start: the window does the same when it first draws.
        }
        promise.addResult(std::move(loaded));
    };
    m_watcher.setFuture(QtConcurrent::run(ui::workerPool(), std::move(work)));
    // A file read in one step tells no progress until it is checked.
    QTimer::singleShot(AnnounceAfterMs, this, [this] {
        if (m_watcher.isRunning())
            announce();
    });
}

void FileLoader::announce()
{
    // Before the first read the range is still empty: the size is not known.
    const int size = m_watcher.progressMaximum();
    emit stillLoading(m_watcher.progressValue(), size > 0 ? size : -1);
}

drillfile::Loaded FileLoader::take()
{
    return m_watcher.future().takeResult();
}
