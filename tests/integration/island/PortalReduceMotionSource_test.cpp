/*
 * Tests PortalReduceMotionSource, which learns from the desktop settings portal on D-Bus whether
 * motion should be reduced, reports it as an optional bool and signals reduceMotionChanged when
 * that answer moves. The static combine rule is checked on its own first. The live cases start a
 * private bus, serve a FakeSettingsPortal with given values, wait for the source's asynchronous
 * reads, push a change through the fake and then check the source, the signal count and an
 * IslandAnimationPolicy built over the source. drainPortal gives a point at which to check when no
 * answer or signal is expected, since there is then nothing to wait for.
 */
#include "platform/linux/island/PortalReduceMotionSource.h"

#include "integration/FakeSettingsPortal.h"

#include "core/island/IslandAnimationPolicy.h"
#include "support/TestSupport.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QMap>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <memory>

using namespace norv;

namespace {

/**
 * Waits until every message `bus` got from the portal's name before now has been handled: a
 * Read sent after them is answered after them (the portal, or the bus when no one owns the
 * name, answers one connection's calls in order, and their replies and signals reach this
 * thread in the order they came).
 */
bool drainPortal(const QDBusConnection &bus)
{
    // The probe reads a namespace and key that no case sets; a value and an error both count as an
    // answer.
    QDBusMessage probe = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"),
        QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
    probe << QStringLiteral("org.norv.test") << QStringLiteral("probe");
    // asyncCall leaves the event loop running, so replies and signals queued before the probe are
    // delivered while waiting for it.
    QDBusPendingCallWatcher watcher(bus.asyncCall(probe));
    bool answered = false;
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, [&] { answered = true; });
    // False when the wait gives up before the probe is answered; every caller asserts on it.
    return test::processEventsUntil([&] { return answered; });
}

// The fake portal's values are keyed by namespace, a slash and the key, as the cases below join
// them.
const QString kGnome = QStringLiteral("org.gnome.desktop.interface");
const QString kGnomeKey = QStringLiteral("enable-animations");
const QString kKde = QStringLiteral("org.kde.kdeglobals.KDE");
const QString kKdeKey = QStringLiteral("AnimationDurationFactor");

} // namespace

TEST(PortalReduceMotionSource, CombinesTheDesktopsAnswers)
{
    struct Case
    {
        std::optional<bool> gnome;
        std::optional<double> kde;
        std::optional<bool> reduce;
    };
    // Read as (animations enabled, duration factor, expected): neither answering gives no answer;
    // animations off or a factor of 0 asks for reduction, a factor of 0.5 or 1 does not, and when
    // both answer a request for reduction from either wins, as true with 0.0 and false with 1.0
    // show.
    const Case cases[] = {
        {std::nullopt, std::nullopt, std::nullopt},
        {true, std::nullopt, false},
        {false, std::nullopt, true},
        {std::nullopt, 0.0, true},
        {std::nullopt, 0.5, false},
        {std::nullopt, 1.0, false},
        {true, 0.0, true},
        {false, 1.0, true},
        {true, 1.0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.gnome.has_value() << c.gnome.value_or(false) << " "
                                        << c.kde.value_or(-1));
        EXPECT_EQ(PortalReduceMotionSource::combine(c.gnome, c.kde), c.reduce);
    }
}

TEST(PortalReduceMotionSource, ReadsAndFollowsTheSettingsPortal)
{
    struct Case
    {
        const char *name;
        QMap<QString, QVariant> initial;
        std::optional<bool> first;
        QString changeNamespace;
        QString changeKey;
        QVariant changeValue;
        std::optional<bool> after;
    };
    // The factor read as text "0" and as number 0.0 both ask for reduction; a text value for the
    // boolean key gives no answer, yet a later boolean change is still taken and moves the answer
    // to true.
    const Case cases[] = {
        {"GNOME with animations off, then on",
         {{kGnome + QStringLiteral("/") + kGnomeKey, false}},
         true,
         kGnome,
         kGnomeKey,
         true,
         false},
        {"GNOME with animations on, then off",
         {{kGnome + QStringLiteral("/") + kGnomeKey, true}},
         false,
         kGnome,
         kGnomeKey,
         false,
         true},
        {"KDE with a factor of 0 given as text, then 1",
         {{kKde + QStringLiteral("/") + kKdeKey, QStringLiteral("0")}},
         true,
         kKde,
         kKdeKey,
         QStringLiteral("1"),
         false},
        {"KDE's factor given as a number",
         {{kKde + QStringLiteral("/") + kKdeKey, 0.0}},
         true,
         kKde,
         kKdeKey,
         0.25,
         false},
        {"a portal that knows neither key, then an unrelated change",
         {},
         std::nullopt,
         QStringLiteral("org.gnome.desktop.a11y"),
         QStringLiteral("always-show-universal-access-status"),
         true,
         std::nullopt},
        {"a value of the wrong type is no answer",
         {{kGnome + QStringLiteral("/") + kGnomeKey, QStringLiteral("no")}},
         std::nullopt,
         kGnome,
         kGnomeKey,
         false,
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own bus and portal, so no value or signal carries over from the case
        // before.
        test::SettingsPortalBus bus;
        if (!bus.ready())
            GTEST_SKIP() << "dbus-daemon is not available";
        test::FakeSettingsPortal portal;
        portal.values = c.initial;
        ASSERT_TRUE(bus.servePortal(portal));

        const QDBusConnection norvBus = bus.connect();
        PortalReduceMotionSource source(norvBus);
        DynamicIslandSettingsSnapshot settings;
        // The policy's settings lambda returns a default snapshot, and the checks below expect its
        // reduceMotion to follow the source, or false when the source has no answer.
        IslandAnimationPolicy policy([&] { return settings; }, &source);
        // The spy exists before any event is processed, so the signal for the initial answer is
        // counted too; before records that count.
        QSignalSpy changed(&source, &ReduceMotionSource::reduceMotionChanged);
        // Both reads are answered (value or error) before anything is known for sure.
        if (c.first) {
            ASSERT_TRUE(test::processEventsUntil([&] { return source.reduceMotion() == c.first; }));
        } else {
            ASSERT_TRUE(drainPortal(norvBus));
            EXPECT_EQ(source.reduceMotion(), std::nullopt);
        }
        EXPECT_EQ(policy.reduceMotion(), c.first.value_or(false));

        const int before = changed.count();
        portal.change(c.changeNamespace, c.changeKey, c.changeValue);
        // An answer that moves gives exactly one signal; an unrelated key, or a value that leaves
        // the answer as it was, gives none, checked after draining.
        if (c.after != c.first) {
            ASSERT_TRUE(test::processEventsUntil([&] { return source.reduceMotion() == c.after; }));
            EXPECT_EQ(changed.count(), before + 1);
        } else {
            ASSERT_TRUE(drainPortal(norvBus));
            EXPECT_EQ(source.reduceMotion(), c.after);
            EXPECT_EQ(changed.count(), before);
        }
        EXPECT_EQ(policy.reduceMotion(), c.after.value_or(false));
    }
}

TEST(PortalReduceMotionSource, NoPortalMeansMotionAllowed)
{
    // No portal is served on this bus, so both reads fail; the answer stays empty and no signal
    // comes.
    test::SettingsPortalBus bus;
    if (!bus.ready())
        GTEST_SKIP() << "dbus-daemon is not available";
    const QDBusConnection norvBus = bus.connect();
    PortalReduceMotionSource source(norvBus);
    QSignalSpy changed(&source, &ReduceMotionSource::reduceMotionChanged);
    ASSERT_TRUE(drainPortal(norvBus));
    EXPECT_EQ(source.reduceMotion(), std::nullopt);
    EXPECT_EQ(changed.count(), 0);

    // A disconnected bus: nothing is asked and nothing breaks.
    PortalReduceMotionSource offline(QDBusConnection(QStringLiteral("norv-not-connected")));
    // The answer is checked right after construction, with no event processing in between.
    EXPECT_EQ(offline.reduceMotion(), std::nullopt);
}
