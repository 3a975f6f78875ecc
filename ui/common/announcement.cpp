#include "ui/common/announcement.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace ui {

namespace {

class NotificationInterface final : public QAccessibleWidget {
public:
    explicit NotificationInterface(QWidget *widget) : QAccessibleWidget(widget, QAccessible::Notification) {}
};

QAccessibleInterface *notificationFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String(Announcement::staticMetaObject.className()) && object
        && object->isWidgetType())
        return new NotificationInterface(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

Announcement::Announcement(QWidget *parent)
{
    // Installed before any interface of this widget is asked for, and only
    // once an application exists: a widget needs one.
    static const bool installed = [] {
        QAccessible::installFactory(notificationFactory);
        return true;
    }();
    Q_UNUSED(installed);

    setObjectName(QStringLiteral("announcement"));
    // Seen by no one and never in the way: no text, no size, no focus.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setParent(parent);
    setGeometry(0, 0, 0, 0);
}

void Announcement::announce(const QString &text)
{
    setAccessibleName(text);
    // Showing is what the screen reader presents; a window not shown yet
    // shows it when it appears.
    if (isVisible())
        hide();
    show();
}

} // namespace ui
