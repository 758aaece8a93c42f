/*
 * Connects the island's banners to the notification feed. start() listens to the feed's delivered
 * signal, emitNotification() checks the applied settings, and onTransient receives a notification
 * activity.
 */
#include "core/island/data/notifications/NotificationActivityProvider.h"

#include "core/island/data/notifications/IslandNotificationFeed.h"

namespace norv {

NotificationActivityProvider::NotificationActivityProvider(IslandNotificationFeed &feed,
                                                           AppliedIslandSettings applied)
    : m_feed(feed)
    , m_applied(std::move(applied))
{}

NotificationActivityProvider::~NotificationActivityProvider()
{
    // The lambda captures this, so it is cut off before the provider goes away.
    QObject::disconnect(m_connection);
}

void NotificationActivityProvider::start()
{
    // A live handle means the provider is already listening; connecting again would deliver each
    // notification twice.
    if (m_connection)
        return;
    m_connection = QObject::connect(
        &m_feed, &IslandNotificationFeed::delivered, &m_feed,
        [this](const QString &title, const QString &body) { emitNotification(title, body); });
}

void NotificationActivityProvider::stop()
{
    QObject::disconnect(m_connection);
    // Clearing the handle makes isStarted() false, so a later start() connects again.
    m_connection = {};
}

void NotificationActivityProvider::emitNotification(const QString &title, const QString &body)
{
    // The settings are read anew on each notification, so switching them takes effect without a
    // restart.
    if (!m_applied().eventNotificationsEnabled)
        return;
    if (onTransient)
        onTransient(islandActivities::notification(title, body));
}

} // namespace norv
