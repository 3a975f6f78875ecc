#pragma once

// Reads, decodes and checks the chosen question file on a worker
// (ui/common/workers.h), so the window's thread keeps painting and answering
// while a large file loads. A load that nobody waits for any more (the window
// was closed) runs to its end on its own and frees what it made, so the
// program never waits for it.

#include "drillfile/questionfile.h"

#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QObject>

#include <atomic>
#include <functional>
#include <memory>

class FileLoader final : public QObject {
    Q_OBJECT
public:
    // How long a load goes unannounced: quicker ones would only flash.
    static constexpr int AnnounceAfterMs = 100;

    // Run on the worker after a file has loaded without a refusal, as part of the load.
    using Prepare = std::function<void(const drillfile::Loaded &)>;

    FileLoader(QByteArray folder, QByteArray fileName, Prepare prepare = {}, QObject *parent = nullptr);
    ~FileLoader() override; // abandons a load still running

    void start();
    // The result, once finished() has been emitted; once.
    drillfile::Loaded take();

signals:
    // From AnnounceAfterMs on, while the load lasts. bytesRead reaches
    // fileSize when reading is done and decoding and checking go on;
    // fileSize is -1 before the file's size is known.
    void stillLoading(qint64 bytesRead, qint64 fileSize);
    void finished();

private:
    void announce();

    QByteArray m_folder;
    QByteArray m_fileName;
    Prepare m_prepare;
    // Set once nobody waits for the result: the worker then skips preparing.
    std::shared_ptr<std::atomic<bool>> m_abandoned = std::make_shared<std::atomic<bool>>(false);
    // Its progress counts the bytes read, and its maximum is the file's size
    // once known: a file that is read at all fits an int (MaxFileBytes).
    QFutureWatcher<drillfile::Loaded> m_watcher;
    QElapsedTimer m_started;
};
