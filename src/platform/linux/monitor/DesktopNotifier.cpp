#include "platform/linux/monitor/DesktopNotifier.h"

#include "core/island/data/notifications/IslandNotificationFeed.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

namespace norv {

void DesktopNotifier::notify(const QString &title, const QString &body,
                             IslandNotificationFeed &feed)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("org.norv.app"));
    hints.insert(QStringLiteral("suppress-sound"), false);
    // Notification servers read the body as markup; Norv's bodies are plain text that may name
    // files or processes, so they are escaped.
    call << QStringLiteral("Norv") << quint32(0) << QStringLiteral("org.norv.app") << title
         << body.toHtmlEscaped() << QStringList() << hints << qint32(-1);
    // Fire and forget: the reply (a notification id) is not needed, and nothing may wait for it.
    QDBusConnection::sessionBus().send(call);
    // The island shows Norv's own notifications from here, whether or not the session bus lets
    // it watch other applications' ones.
    feed.post(title, body.toHtmlEscaped());
}

} // namespace norv
