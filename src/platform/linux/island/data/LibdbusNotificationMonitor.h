#pragma once

#include "core/island/data/notifications/NotificationBusMonitor.h"

#include <QString>

#include <atomic>
#include <functional>
#include <thread>

namespace norv {

class IslandNotificationFeed;

/**
 * Other applications' notifications: a libdbus connection of its own, on its own thread, turns
 * itself into a bus monitor (org.freedesktop.DBus.Monitoring.BecomeMonitor) for Notify method
 * calls and posts each call's summary and body to the feed. After BecomeMonitor it never sends
 * anything (its filter handles every message, so libdbus sends no automatic error replies);
 * QtDBus could not do this, as it sends AddMatch and the bus drops a monitor that sends.
 * Calls from Norv's own connection are skipped: they reach the feed in-process. When the bus
 * refuses monitoring the state becomes refused and only the in-process path remains.
 */
class LibdbusNotificationMonitor final : public NotificationBusMonitor
{
    Q_OBJECT

public:
    /**
     * `busAddress`: the bus to monitor (empty: the session bus of the environment);
     * `ownUniqueName`: asked at start, the unique name of Norv's own session connection.
     */
    LibdbusNotificationMonitor(IslandNotificationFeed &feed, QString busAddress,
                               std::function<QString()> ownUniqueName, QObject *parent = nullptr);
    ~LibdbusNotificationMonitor() override;

    /** The match rule given to BecomeMonitor. */
    static QString matchRule();

    void start() override;
    void stop() override;
    State state() const override { return m_state.load(); }

private:
    void run(QString ownName);
    void setState(State state);

    IslandNotificationFeed &m_feed;
    QString m_busAddress;
    std::function<QString()> m_ownUniqueName;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<State> m_state{State::stopped};
};

} // namespace norv
