#pragma once

#include "core/island/data/events/IslandActivitySources.h"

#include <QMetaObject>

namespace norv {

class IslandNotificationFeed;

/** Turns each delivered notification into a banner (summary as title, body as subtitle). */
class NotificationActivityProvider
{
public:
    NotificationActivityProvider(IslandNotificationFeed &feed, AppliedIslandSettings applied);
    ~NotificationActivityProvider();

    /** Listens to the feed; nothing when already listening. */
    void start();
    void stop();
    bool isStarted() const { return bool(m_connection); }
    /** Builds the banner and passes it to onTransient, unless notifications are switched off. */
    void emitNotification(const QString &title, const QString &body);

    std::function<void(const IslandActivity &)> onTransient;

private:
    IslandNotificationFeed &m_feed;
    AppliedIslandSettings m_applied;
    QMetaObject::Connection m_connection;
};

} // namespace norv
