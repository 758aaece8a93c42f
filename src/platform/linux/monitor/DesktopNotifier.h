#pragma once

#include <QString>

namespace norv {

/** Posts a desktop notification through org.freedesktop.Notifications on the session bus. */
class DesktopNotifier
{
public:
    /** Asynchronous; never blocks, a missing notification service is ignored. */
    static void notify(const QString &title, const QString &body);
};

} // namespace norv
