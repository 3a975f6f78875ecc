#pragma once

// What a drag from a file manager brings to a window: one local file or
// folder, named by the bytes of its path, and dropped as a copy so that the
// file manager keeps its file.

#include "drillfile/paths.h"

#include <optional>

class QDropEvent;
class QMimeData;
class QUrl;

namespace ui {

// The one local file or folder a drag names, followed to what it is;
// nothing for a drag naming none, several, a remote one, or one that is
// neither a file nor a folder or does not exist. A path that is not UTF-8
// keeps its bytes (file managers percent-encode them).
std::optional<drillfile::NamedPath> droppedPath(const QMimeData *data);

// The same for one address, as a file dialog gives it.
std::optional<drillfile::NamedPath> localPath(const QUrl &url);

// What the drag under a window names, looked at on the file system once as
// it enters and taken as it was on each move after: a drag moves dozens of
// times a second. The drop, which acts, looks afresh (droppedPath).
class DraggedPath {
public:
    const std::optional<drillfile::NamedPath> &enter(const QMimeData *data)
    {
        m_path = droppedPath(data);
        return m_path;
    }
    const std::optional<drillfile::NamedPath> &path() const { return m_path; }

private:
    std::optional<drillfile::NamedPath> m_path;
};

// Accepts the drag or drop as a copy, or else as a link; never as a move,
// after which the source would delete its file. False, with the event
// ignored, when the source offers neither.
bool acceptAsCopy(QDropEvent *event);

} // namespace ui
