#include "ui/common/announcement.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QTimer>

#include <utility>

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

Announcer::Announcer(QWidget *parent, QWidget *keyboardHome) : QObject(parent), m_keyboardHome(keyboardHome)
{
    for (std::size_t i = 0; i < Count; ++i) {
        m_notifications[i] = new Notification(parent);
        m_notifications[i]->setObjectName(QStringLiteral("announcement%1").arg(i + 1));
    }
    m_keyboardHome->installEventFilter(this);
}

void Announcer::announce(const QString &text)
{
    if (m_opened)
        present(text);
    else
        m_held = text;
}

bool Announcer::eventFilter(QObject *watched, QEvent *event)
{
    // The window's activation reaches its controls, and the focus comes in
    // with it. Posted, so that both have gone to a screen reader first and it
    // speaks the text after its introduction of the window.
    const bool arriving = event->type() == QEvent::FocusIn || event->type() == QEvent::WindowActivate;
    if (watched == m_keyboardHome && arriving && !m_opened)
        QTimer::singleShot(0, this, &Announcer::releaseHeld);
    return QObject::eventFilter(watched, event);
}

void Announcer::releaseHeld()
{
    // Not isActiveWindow(): on X11 that is true as soon as the window asks for
    // the keyboard, before the application makes it its active window and
    // tells a screen reader so.
    if (m_opened || QApplication::activeWindow() != m_keyboardHome->window()
        || QApplication::focusWidget() != m_keyboardHome)
        return;
    m_opened = true;
    m_keyboardHome->removeEventFilter(this);
    if (m_held)
        present(*std::exchange(m_held, std::nullopt));
}

void Announcer::present(const QString &text)
{
    Notification *notification = m_notifications[m_next];
    m_next = (m_next + 1) % Count;
    notification->setAccessibleName(text);
    if (notification->isVisible())
        notification->hide();
    notification->show();
}

} // namespace ui
