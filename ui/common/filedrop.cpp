/*
 * Reduces a drag's URL list to one resolved local path and picks the action that answers a drop.
 * droppedPath insists on exactly one URL and hands it to localPath, which file dialogs can share.
 */
#include "ui/common/filedrop.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace ui {

std::optional<drillfile::NamedPath> droppedPath(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return std::nullopt;
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1)
        return std::nullopt;
    return localPath(urls.first());
}

std::optional<drillfile::NamedPath> localPath(const QUrl &url)
{
    const bool local = url.scheme() == u"file" && (url.host().isEmpty() || url.host() == u"localhost");
    if (!local)
        return std::nullopt;
    // The encoded path is plain ASCII; decoding it gives the name's bytes back
    // whatever their encoding, which the decoded QString form would not.
    const QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (!path.startsWith('/'))
        return std::nullopt;
    drillfile::NamedPath named = drillfile::resolvePath(path);
    if (named.kind != drillfile::PathKind::File && named.kind != drillfile::PathKind::Folder)
        return std::nullopt;
    return named;
}

bool acceptAsCopy(QDropEvent *event)
{
    // The order is the preference: a source offering move and link gets link. Setting the action
    // before accepting keeps a proposed move from being confirmed.
    for (const Qt::DropAction action : {Qt::CopyAction, Qt::LinkAction}) {
        if (event->possibleActions() & action) {
            event->setDropAction(action);
            event->accept();
            return true;
        }
    }
    event->ignore();
    return false;
}

} // namespace ui
