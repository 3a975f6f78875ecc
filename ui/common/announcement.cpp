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
    if (className == QLatin1String(Notification::staticMetaObject.className()) && object
        && object->isWidgetType())
        return new NotificationInterface(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

Notification::Notification(QWidget *parent)
{
    // Installed before any interface of this widget is asked for, and only
    // once an application exists: a widget needs one.
    static const bool installed = [] {
        QAccessible::installFactory(notificationFactory);
        return true;
    }();
    Q_UNUSED(installed);

    // Seen by no one and never in the way: no text, no size, no focus.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setParent(parent);
    setGeometry(0, 0, 0, 0);
    hide();
}

Announcer::Announcer(QWidget *parent) : m_parent(parent)
{
    for (std::size_t i = 0; i < Count; ++i) {
        m_notifications[i] = new Notification(parent);
        m_notifications[i]->setObjectName(QStringLiteral("announcement%1").arg(i + 1));
    }
}

void Announcer::announce(const QString &text)
{
    // A window appearing shows every notification shown in it before: only
    // the last text is to be heard then.
    if (!m_parent->isVisible())
        for (Notification *notification : m_notifications)
            notification->hide();
    Notification *notification = m_notifications[m_next];
    m_next = (m_next + 1) % Count;
    notification->setAccessibleName(text);
    if (notification->isVisible())
        notification->hide();
    notification->show();
}

} // namespace ui
