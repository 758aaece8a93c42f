/*
 * Runs the libdbus notification monitor on a private bus and feeds it into the island data rig's
 * state store and system event manager, replacing the rig's manager with one built on this
 * monitor. A Python fake stands in for the notification daemon, and Notify calls come either from
 * the bus helper's connection or from the rig's own named connection. The monitor is given that
 * own connection's unique name, so notifications from it are left out. One test covers banners,
 * burst bounding and the skipping of the own connection; the other uses a bus config that refuses
 * monitoring and checks that in-process posts still reach the banner.
 */
#include "integration/island/data/IslandDataTestSupport.h"
#include "unit/island/data/IslandDataFakes.h"

#include "platform/linux/island/data/LibdbusNotificationMonitor.h"

#include <QDBusMessage>
#include <QVariantMap>
#include <gtest/gtest.h>

using namespace norv;
using namespace std::chrono_literals;

namespace {

// Sends a Notify call with app name "chat", replaced id 0, no icon, no actions, no hints and
// expiry -1, then blocks for up to 2 s waiting for the daemon's reply.
void sendNotify(QDBusConnection &connection, const QString &summary, const QString &body)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    call << QStringLiteral("chat") << quint32(0) << QString() << summary << body << QStringList()
         << QVariantMap() << qint32(-1);
    connection.call(call, QDBus::Block, 2000);
}

/** The store and manager on virtual time, with the real bus monitor on a private bus. */
struct NotificationRig
{
    // The initialisers follow the order of the member declarations: the bus must be up before
    // ownConnection and the monitor can use its address.
    explicit NotificationRig(const QString &config = QString())
        : bus(config)
        , ownConnection(QDBusConnection::connectToBus(bus.address(), QStringLiteral("norv-own")))
        , monitor(rig.feed, bus.address(), [this] { return ownConnection.baseService(); })
    {
        // Resetting first destroys the old manager before the new one is built; a plain assignment
        // would construct the new one while the old one still exists.
        rig.manager.reset();
        SystemEventBackends backends{&rig.audio, &rig.camera, &rig.nowPlaying,
                                     &rig.feed,  &monitor,    [] { return true; }};
        rig.manager = std::make_unique<SystemEventManager>(
            backends, *rig.store, *rig.interaction, [this] { return rig.settings; }, rig.scheduler);
    }
    // The manager lives inside `rig`, which is destroyed after `monitor` and `ownConnection`, so
    // it is reset here before they go.
    ~NotificationRig()
    {
        rig.manager.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("norv-own"));
    }

    test::IslandDataRig rig;
    test::PrivateSessionBus bus;
    QDBusConnection ownConnection;
    LibdbusNotificationMonitor monitor;
};

} // namespace

TEST(NotificationIntegration, OtherClientsNotificationsReachTheBannerAndBurstsAreBounded)
{
    NotificationRig n;
    ASSERT_TRUE(n.bus.isUp());
    test::PythonFake daemon("fake_notification_daemon.py", {});
    ASSERT_TRUE(daemon.ready());
    n.rig.manager->start();
    // Messages are sent only after the monitor reports monitoring, so none arrive before it
    // listens.
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return n.monitor.state() == NotificationBusMonitor::State::monitoring; }));

    // A connection other than ownConnection, so the monitor treats its notifications as coming
    // from other clients.
    QDBusConnection &other = n.bus.connection();
    sendNotify(other, QStringLiteral("Новое сообщение"), QStringLiteral("Привет"));
    ASSERT_TRUE(test::processEventsUntil([&] { return bool(n.rig.store->transientBanner()); }));
    EXPECT_EQ(n.rig.store->transientBanner()->title, QStringLiteral("Новое сообщение"));
    EXPECT_EQ(n.rig.store->transientBanner()->subtitle, QStringLiteral("Привет"));

    // Ten quick notifications: the last one must become the banner while the queue of waiting
    // notification presentations stays within the manager's limit.
    for (int i = 1; i <= 10; ++i)
        sendNotify(other, QStringLiteral("Burst %1").arg(i), QString());
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return n.rig.store->transientBanner()->title == QStringLiteral("Burst 10"); }));
    EXPECT_LE(n.rig.interaction->notificationQueue().count(IslandPresentationMode::notification),
              SystemEventManager::kMaxWaitingNotificationPresentations);
    // An empty body gives a banner with no subtitle.
    EXPECT_FALSE(n.rig.store->transientBanner()->subtitle);

    // Norv's own connection is skipped on the bus (its notifications come in-process).
    QStringList banners;
    // From here on, every banner title is recorded in order, so a banner for "Own" would show up
    // in the list.
    QObject::connect(n.rig.store.get(), &DynamicIslandStateManager::transientBannerChanged, [&] {
        if (n.rig.store->transientBanner())
            banners.append(n.rig.store->transientBanner()->title);
    });
    // The own notification is sent before "After", so if it were shown it would come first in
    // `banners`.
    sendNotify(n.ownConnection, QStringLiteral("Own"), QString());
    sendNotify(other, QStringLiteral("After"), QString());
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return n.rig.store->transientBanner()->title == QStringLiteral("After"); }));
    EXPECT_EQ(banners, QStringList{QStringLiteral("After")});
    EXPECT_EQ(n.monitor.state(), NotificationBusMonitor::State::monitoring);
    EXPECT_TRUE(daemon.output().contains("notify After")); // the daemon still got everything
    EXPECT_EQ(n.rig.manager->providerStatuses()[4].limitation,
              QStringLiteral("island.source.notification.limitation"));
    n.rig.manager->stop();
    EXPECT_EQ(n.monitor.state(), NotificationBusMonitor::State::stopped);
}

TEST(NotificationIntegration, RefusedMonitoringKeepsNorvsOwnNotifications)
{
    // A bus configuration under which the daemon refuses monitoring.
    NotificationRig n(test::dataDir() +
                      QStringLiteral("/island/data/fakes/no-monitoring-bus.conf"));
    ASSERT_TRUE(n.bus.isUp());
    n.rig.manager->start();
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return n.monitor.state() == NotificationBusMonitor::State::refused; }));
    ASSERT_TRUE(test::processEventsUntil([&] {
        return n.rig.manager->providerStatuses()[4].limitation ==
               QStringLiteral("island.source.notification.ownOnly");
    }));
    // With monitoring refused, the source is still reported as supported, limited to Norv's own
    // notifications.
    EXPECT_TRUE(n.rig.manager->providerStatuses()[4].isSupported);

    // What the monitor engine's sender posts in-process, as the reclaim notice does.
    n.rig.feed.post(QStringLiteral("Memory reclaimed"), QStringLiteral("1.2 GB freed"));
    // Checked without waiting: a post to the feed reaches the banner before post() returns.
    ASSERT_TRUE(n.rig.store->transientBanner());
    EXPECT_EQ(n.rig.store->transientBanner()->title, QStringLiteral("Memory reclaimed"));
}
