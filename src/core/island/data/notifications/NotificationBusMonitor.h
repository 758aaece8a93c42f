#pragma once

#include <QObject>

namespace norv {

/**
 * Watches other applications' notifications on the session bus and posts them to the
 * IslandNotificationFeed. Whether the bus allows it is known only after start().
 */
class NotificationBusMonitor : public QObject
{
    Q_OBJECT

public:
    enum class State { stopped, starting, monitoring, refused };

    using QObject::QObject;

    /** Asynchronous; harmless when running. */
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual State state() const = 0;

signals:
    /** Main thread. */
    void stateChanged();
};

} // namespace norv
