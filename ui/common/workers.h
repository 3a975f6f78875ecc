#pragma once

// The one way the program works off the window's thread: QtConcurrent::run
// on workerPool(), progress through the task's QPromise, and a QFutureWatcher
// that signals the window. A task that nobody waits for any more (its window
// was closed) runs to its end unwatched.

#include <QThreadPool>

namespace ui {

// Never destroyed, so the program does not wait for a worker when its last
// window closes; one still running then ends with the process. Its threads
// never expire: once started, a worker is still there for a process that has
// since run short of memory for a new thread.
QThreadPool *workerPool();

// Tasks running on it, those nobody waits for included.
int workersRunning();

} // namespace ui
