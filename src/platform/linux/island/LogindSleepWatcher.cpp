/*
 * Turns logind's PrepareForSleep signal into separate goingToSleep and wokeFromSleep signals. The
 * constructor subscribes once; without a connected bus it logs and stays not listening, and
 * m_listening records whether the bus accepted the subscription.
 */
#include "platform/linux/island/LogindSleepWatcher.h"

#include "core/base/NorvLogger.h"

namespace norv {

LogindSleepWatcher::LogindSleepWatcher(QDBusConnection bus, QObject *parent)
    : QObject(parent)
{
    if (!bus.isConnected()) {
        qCInfo(NorvLogger::log(NorvLogCategory::island),
               "No system bus: the island does not follow wake from sleep");
        return;
    }
    m_listening = bus.connect(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
        SLOT(onPrepareForSleep(bool)));
}

void LogindSleepWatcher::onPrepareForSleep(bool starting)
{
    if (starting)
        emit goingToSleep();
    else
        emit wokeFromSleep();
}

} // namespace norv
