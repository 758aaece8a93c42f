/*
 * Watches other applications' desktop notifications from a private libdbus connection that runs on
 * its own worker thread. start() launches run(), which opens the bus, registers, asks the bus to
 * become a monitor with matchRule(), then installs a filter that posts each Notify call's summary
 * and body to the feed. The loop ends on m_stop or when the bus drops, and stop() and the
 * destructor set m_stop and then join the thread. Each state change goes through setState, which
 * queues stateChanged on the object's thread.
 */
#include "platform/linux/island/data/LibdbusNotificationMonitor.h"

#include "core/base/NorvLogger.h"
#include "core/island/data/notifications/IslandNotificationFeed.h"

#include <dbus/dbus.h>

#include <QMetaObject>

namespace norv {

namespace {

// Lives on run()'s stack; the filter is removed before run() returns, so the pointer never
// outlives it.
struct FilterContext
{
    IslandNotificationFeed *feed;
    QByteArray ownName;
};

DBusHandlerResult filter(DBusConnection *, DBusMessage *message, void *data)
{
    auto *context = static_cast<FilterContext *>(data);
    if (dbus_message_get_type(message) == DBUS_MESSAGE_TYPE_METHOD_CALL &&
        dbus_message_is_method_call(message, "org.freedesktop.Notifications", "Notify")) {
        const char *sender = dbus_message_get_sender(message);
        // An empty own name matches no sender, so then every Notify call is posted.
        if (!(sender && !context->ownName.isEmpty() && context->ownName == sender)) {
            // These point into the message's own storage and are only valid while it lives, so
            // they are turned into QStrings before the filter returns.
            const char *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
            dbus_uint32_t replaces = 0;
            DBusError error;
            dbus_error_init(&error);
            // Only the first five Notify arguments are read: app name, replaces id, icon, summary,
            // body. If their types do not match, nothing is posted and the error is freed.
            if (dbus_message_get_args(message, &error, DBUS_TYPE_STRING, &app, DBUS_TYPE_UINT32,
                                      &replaces, DBUS_TYPE_STRING, &icon, DBUS_TYPE_STRING,
                                      &summary, DBUS_TYPE_STRING, &body, DBUS_TYPE_INVALID)) {
                // Runs on the monitor thread, not the thread that owns the feed.
                context->feed->post(QString::fromUtf8(summary), QString::fromUtf8(body));
            }
            dbus_error_free(&error);
        }
    }
    // Handled, always: a monitor must never answer, and libdbus would reply to an unhandled
    // method call with an error.
    return DBUS_HANDLER_RESULT_HANDLED;
}

} // namespace

LibdbusNotificationMonitor::LibdbusNotificationMonitor(IslandNotificationFeed &feed,
                                                       QString busAddress,
                                                       std::function<QString()> ownUniqueName,
                                                       QObject *parent)
    : NotificationBusMonitor(parent)
    , m_feed(feed)
    , m_busAddress(std::move(busAddress))
    , m_ownUniqueName(std::move(ownUniqueName))
{}

LibdbusNotificationMonitor::~LibdbusNotificationMonitor()
{
    // Set before joining, so the read loop sees it within one 200 ms dispatch timeout.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

QString LibdbusNotificationMonitor::matchRule()
{
    return QStringLiteral(
        "type='method_call',interface='org.freedesktop.Notifications',member='Notify'");
}

void LibdbusNotificationMonitor::start()
{
    // A thread that ended by itself (refused, or the bus went away) is still joinable. So start()
    // does nothing until stop() has joined it.
    if (m_thread.joinable())
        return;
    m_stop = false;
    setState(State::starting);
    // The unique name is asked on the calling thread and passed by value, so run() never calls
    // m_ownUniqueName.
    m_thread = std::thread(&LibdbusNotificationMonitor::run, this,
                           m_ownUniqueName ? m_ownUniqueName() : QString());
}

void LibdbusNotificationMonitor::stop()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    setState(State::stopped);
}

void LibdbusNotificationMonitor::setState(State state)
{
    // Both threads call this; exchange makes a repeated state emit nothing.
    if (m_state.exchange(state) == state)
        return;
    // Queued, so stateChanged is emitted on the object's thread even when the worker changes the
    // state.
    QMetaObject::invokeMethod(this, &NotificationBusMonitor::stateChanged, Qt::QueuedConnection);
}

void LibdbusNotificationMonitor::run(QString ownName)
{
    DBusError error;
    dbus_error_init(&error);
    QByteArray address = m_busAddress.toUtf8();
    if (address.isEmpty())
        address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    DBusConnection *connection = nullptr;
    if (!address.isEmpty()) {
        connection = dbus_connection_open_private(address.constData(), &error);
        // Sends the bus Hello; a connection the bus has not registered cannot make the
        // BecomeMonitor call.
        if (connection && !dbus_bus_register(connection, &error)) {
            dbus_connection_close(connection);
            dbus_connection_unref(connection);
            connection = nullptr;
        }
    }
    if (!connection) {
        qCInfo(NorvLogger::log(NorvLogCategory::island)).noquote()
            << QStringLiteral("Notification monitor: no session bus (%1)")
                   .arg(QString::fromUtf8(error.message ? error.message : "no address"));
        dbus_error_free(&error);
        setState(State::refused);
        return;
    }
    // Without this, libdbus would end the process when the bus disconnects.
    dbus_connection_set_exit_on_disconnect(connection, false);

    DBusMessage *call =
        dbus_message_new_method_call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                     "org.freedesktop.DBus.Monitoring", "BecomeMonitor");
    const QByteArray rule = matchRule().toUtf8();
    const char *rules[] = {rule.constData()};
    const char **rulesPtr = rules;
    dbus_uint32_t flags = 0;
    dbus_message_append_args(call, DBUS_TYPE_ARRAY, DBUS_TYPE_STRING, &rulesPtr, 1,
                             DBUS_TYPE_UINT32, &flags, DBUS_TYPE_INVALID);
    // Blocks the worker thread for at most 3000 ms; a null reply means the bus refused or timed
    // out.
    DBusMessage *reply = dbus_connection_send_with_reply_and_block(connection, call, 3000, &error);
    dbus_message_unref(call);
    if (!reply) {
        qCInfo(NorvLogger::log(NorvLogCategory::island)).noquote()
            << QStringLiteral("Notification monitor refused: %1")
                   .arg(QString::fromUtf8(error.message ? error.message : "unknown error"));
        dbus_error_free(&error);
        dbus_connection_close(connection);
        dbus_connection_unref(connection);
        setState(State::refused);
        return;
    }
    dbus_message_unref(reply);

    FilterContext context{&m_feed, ownName.toUtf8()};
    dbus_connection_add_filter(connection, &filter, &context, nullptr);
    // Turned back off at the end of run(), so the feed shows other applications only while
    // monitoring.
    m_feed.setOtherApplicationsVisible(true);
    setState(State::monitoring);
    while (!m_stop.load()) {
        // The 200 ms timeout bounds how long a stop request waits; a false return means the
        // connection closed.
        if (!dbus_connection_read_write_dispatch(connection, 200))
            break; // the bus went away
    }
    m_feed.setOtherApplicationsVisible(false);
    dbus_connection_remove_filter(connection, &filter, &context);
    dbus_connection_close(connection);
    dbus_connection_unref(connection);
    // When stop() ended the loop, it sets stopped itself after joining. Here only a lost bus
    // reports it.
    if (!m_stop.load())
        setState(State::stopped);
}

} // namespace norv
