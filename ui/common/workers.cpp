/*
 * One lazily made pool serves every caller; the static's initialization keeps racing first calls
 * from making two.
 */
#include "ui/common/workers.h"

namespace ui {

QThreadPool *workerPool()
{
    static QThreadPool *const pool = [] {
        auto *made = new QThreadPool;
        made->setExpiryTimeout(-1);
        return made;
    }();
    return pool;
}

int workersRunning()
{
    return workerPool()->activeThreadCount();
}

} // namespace ui
