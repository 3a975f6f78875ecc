#pragma once

// Drops on a window as the platform delivers a drag from a file manager:
// DragEnter, DragMove and Drop sent to the window's QWindow at a point, so
// that Qt itself finds the widget there that takes drops, and the data as a
// file manager offers it (text/uri-list with percent-encoded path bytes,
// beside the paths as text).

#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <memory>

struct DropOutcome {
    bool entered = false; // the DragEnter and DragMove were accepted
    bool dropped = false; // the Drop was accepted
    Qt::DropAction action = Qt::IgnoreAction;
};

// A file URL for the bytes of an absolute path, encoded as file managers do.
inline QByteArray fileUrl(const QByteArray &path)
{
    return "file://" + path.toPercentEncoding("/");
}

// text/uri-list of the URLs, and the same as plain text.
inline std::unique_ptr<QMimeData> uriList(const QByteArrayList &urls)
{
    auto data = std::make_unique<QMimeData>();
    data->setData(QStringLiteral("text/uri-list"), urls.join("\r\n") + "\r\n");
    data->setText(QString::fromLatin1(urls.join('\n')));
    return data;
}

inline std::unique_ptr<QMimeData> filesDragged(const QByteArrayList &paths)
{
    QByteArrayList urls;
    for (const QByteArray &path : paths)
        urls.append(fileUrl(path));
    return uriList(urls);
}

// Drags the data over `at` of `widget` (its centre by default) and drops it
// there when the window takes it. The window must be shown.
inline DropOutcome dropOn(QWidget *widget, const QMimeData *data,
                          Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction,
                          QPoint at = QPoint(-1, -1))
{
    DropOutcome outcome;
    QWidget *window = widget->window();
    QWindow *handle = window->windowHandle();
    if (!handle)
        return outcome;
    if (at == QPoint(-1, -1))
        at = widget->rect().center();
    const QPoint point = widget->mapTo(window, at);

    QDragEnterEvent enter(point, offered, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &enter);
    if (!enter.isAccepted())
        return outcome;
    QDragMoveEvent move(point, offered, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &move);
    if (!move.isAccepted()) {
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(handle, &leave);
        return outcome;
    }
    outcome.entered = true;
    QDropEvent drop(QPointF(point), offered, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &drop);
    outcome.dropped = drop.isAccepted();
    outcome.action = drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    return outcome;
}

struct DragSteps {
    bool entered = false;    // the DragEnter was accepted
    bool movesTaken = false; // each DragMove after it was accepted as a copy
    bool dropped = false;    // the Drop was accepted
};

// Drags the data into the centre of `widget`, runs `meanwhile` (a change of
// the file system while the drag is under way), moves three times over the
// same point and drops there.
inline DragSteps dragAcross(QWidget *widget, const QMimeData *data, const std::function<void()> &meanwhile)
{
    DragSteps steps;
    QWidget *window = widget->window();
    QWindow *handle = window->windowHandle();
    if (!handle)
        return steps;
    const QPoint point = widget->mapTo(window, widget->rect().center());
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(point, offered, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &enter);
    steps.entered = enter.isAccepted();
    meanwhile();
    steps.movesTaken = true;
    for (int step = 0; step < 3; ++step) {
        QDragMoveEvent move(point, offered, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(handle, &move);
        steps.movesTaken = steps.movesTaken && move.isAccepted() && move.dropAction() == Qt::CopyAction;
    }
    QDropEvent drop(QPointF(point), offered, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &drop);
    steps.dropped = drop.isAccepted();
    return steps;
}
