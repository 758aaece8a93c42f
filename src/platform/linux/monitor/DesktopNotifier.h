#pragma once

#include <QString>

namespace norv {

class IslandNotificationFeed;

/** Posts a desktop notification through org.freedesktop.Notifications on the session bus. */
class DesktopNotifier
{
public:
    /** Asynchronous; never blocks, a missing notification service is ignored. The island shows
     *  it too, through `feed`. */
    static void notify(const QString &title, const QString &body, IslandNotificationFeed &feed);
};

} // namespace norv
