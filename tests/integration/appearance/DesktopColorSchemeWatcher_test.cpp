/*
 * Tests how the desktop color scheme watcher picks a preference. It tries the portal's appearance
 * key first, then GNOME's color-scheme key, then the window colour or scheme name in KDE's
 * kdeglobals. combine and kdeGlobalsDark are checked as pure functions. The live tests serve a
 * fake Settings portal on a private dbus-daemon, or none at all, and replace the kdeglobals file
 * on disk. They poll the event loop until colorScheme() reaches the expected value.
 */
#include "platform/linux/appearance/DesktopColorSchemeWatcher.h"

#include "integration/FakeSettingsPortal.h"

#include "support/TestSupport.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QSaveFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace norv;

namespace {

// The portal namespace whose color-scheme key is 0, 1 or 2 in the cases below.
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kGnome = QStringLiteral("org.gnome.desktop.interface");
const QString kKey = QStringLiteral("color-scheme");

/** Replaces `path` the way KDE does: a new file renamed over the old one. */
void writeKdeGlobals(const QString &path, const QByteArray &contents)
{
    // QSaveFile writes to a temporary file and renames it over path on commit. The asserts stop
    // only this helper, not the test calling it.
    QSaveFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
    ASSERT_TRUE(file.commit());
}

} // namespace

TEST(DesktopColorSchemeWatcher, TheFirstSourceWithAPreferenceWins)
{
    using S = DesktopColorScheme;
    struct Case
    {
        std::optional<uint> appearance;
        std::optional<QString> gnome;
        std::optional<bool> kdeDark;
        S expected;
    };
    // In these cases, 0 from the portal and GNOME's "default" both mean no preference and pass the
    // decision on. The case with 0, "default" and a dark KDE file therefore ends at KDE and yields
    // dark.
    const Case cases[] = {
        {std::nullopt, std::nullopt, std::nullopt, S::noPreference},
        {0u, std::nullopt, std::nullopt, S::noPreference},
        {1u, std::nullopt, std::nullopt, S::dark},
        {2u, std::nullopt, std::nullopt, S::light},
        // The portal's own answer outranks GNOME's key and KDE's file.
        {2u, QStringLiteral("prefer-dark"), true, S::light},
        {1u, QStringLiteral("prefer-light"), false, S::dark},
        // "No preference" from the portal leaves the word to the desktop's own settings.
        {0u, QStringLiteral("prefer-dark"), std::nullopt, S::dark},
        {0u, QStringLiteral("prefer-light"), true, S::light},
        {0u, QStringLiteral("default"), true, S::dark},
        {std::nullopt, QStringLiteral("default"), std::nullopt, S::noPreference},
        {std::nullopt, std::nullopt, false, S::light},
    };
    // The failure message prints -1 for a missing portal value and "-" for a missing GNOME key.
    for (const Case &c : cases) {
        EXPECT_EQ(DesktopColorSchemeWatcher::combine(c.appearance, c.gnome, c.kdeDark), c.expected)
            << (c.appearance ? int(*c.appearance) : -1) << " "
            << c.gnome.value_or(QStringLiteral("-")).toStdString();
    }
}

TEST(DesktopColorSchemeWatcher, ReadsKdeGlobalsByWindowColourThenSchemeName)
{
    struct Case
    {
        const char *contents;
        std::optional<bool> dark;
    };
    // A parsable Colors:Window BackgroundNormal decides on its own. A broken one, such as
    // "20,x,20", falls back to ColorScheme, and "Breeze" counts as light. 300 is out of range, so
    // that entry gives no answer.
    const Case cases[] = {
        {"[Colors:Window]\nBackgroundNormal=32,35,38\n", true},
        {"[Colors:Window]\nBackgroundNormal=239,240,241\n", false},
        {"[General]\nColorScheme=BreezeDark\n", true},
        {"[General]\nColorScheme=BreezeLight\n", false},
        // The window colour is what the user sees, whatever the scheme is called.
        {"[General]\nColorScheme=MyDarkish\n[Colors:Window]\nBackgroundNormal=250,250,250\n",
         false},
        // A BackgroundNormal of another group, or a broken one, says nothing.
        {"[Colors:View]\nBackgroundNormal=20,20,20\n", std::nullopt},
        {"[Colors:Window]\nBackgroundNormal=20,x,20\n[General]\nColorScheme=Breeze\n", false},
        {"[Colors:Window]\nBackgroundNormal=300,0,0\n", std::nullopt},
        {"", std::nullopt},
        {"garbage\0\xff[", std::nullopt},
    };
    for (const Case &c : cases) {
        // QByteArray built from a char pointer stops at the first NUL, so only "garbage" reaches
        // the parser in the last case.
        EXPECT_EQ(DesktopColorSchemeWatcher::kdeGlobalsDark(QByteArray(c.contents)), c.dark)
            << c.contents;
    }
}

TEST(DesktopColorSchemeWatcher, FollowsThePortalLiveAndFallsBackToGnome)
{
    test::SettingsPortalBus bus;
    if (!bus.ready())
        GTEST_SKIP() << "dbus-daemon is not available";
    test::FakeSettingsPortal portal;
    // The value is set before the portal is served, so the watcher's first Read already answers
    // dark.
    portal.values[kAppearance + QStringLiteral("/") + kKey] = QVariant::fromValue(uint(1));
    ASSERT_TRUE(bus.servePortal(portal));

    // An empty kdeglobals path leaves the portal and its GNOME key as the only sources.
    DesktopColorSchemeWatcher watcher(bus.connect(), QString());
    QSignalSpy changed(&watcher, &ColorSchemeSource::colorSchemeChanged);
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return watcher.colorScheme() == DesktopColorScheme::dark; }));

    portal.change(kAppearance, kKey, QVariant::fromValue(uint(2)));
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return watcher.colorScheme() == DesktopColorScheme::light; }));

    // The portal has no preference: GNOME's own key decides.
    portal.change(kGnome, kKey, QStringLiteral("prefer-dark"));
    portal.change(kAppearance, kKey, QVariant::fromValue(uint(0)));
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return watcher.colorScheme() == DesktopColorScheme::dark; }));
    // Other keys and namespaces change nothing.
    portal.change(kAppearance, QStringLiteral("accent-color"), QStringLiteral("x"));
    // A color-scheme key in another namespace is ignored even though its key name matches.
    portal.change(QStringLiteral("org.kde.kdeglobals.General"), kKey, QVariant::fromValue(2u));
    portal.change(kGnome, kKey, QStringLiteral("prefer-light"));
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return watcher.colorScheme() == DesktopColorScheme::light; }));
    // Four changes: the initial dark, light, dark again, and light. The unrelated keys emitted
    // nothing.
    EXPECT_EQ(changed.count(), 4);
}

TEST(DesktopColorSchemeWatcher, WithoutAPortalItFollowsKdeGlobalsReplacedOnDisk)
{
    test::SettingsPortalBus bus;
    if (!bus.ready())
        GTEST_SKIP() << "dbus-daemon is not available";
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    const QString path = config.filePath(QStringLiteral("kdeglobals"));
    // BackgroundNormal 32,35,38 is the dark window colour from the parsing cases.
    writeKdeGlobals(path, "[Colors:Window]\nBackgroundNormal=32,35,38\n");

    // Nobody owns the portal's name on this bus: every Read fails.
    DesktopColorSchemeWatcher watcher(bus.connect(), path);
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return watcher.colorScheme() == DesktopColorScheme::dark; }));

    writeKdeGlobals(path, "[General]\nColorScheme=BreezeLight\n");
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return watcher.colorScheme() == DesktopColorScheme::light; }));

    // A second replacement: the watch survives the first rename.
    writeKdeGlobals(path, "[General]\nColorScheme=BreezeDark\n");
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return watcher.colorScheme() == DesktopColorScheme::dark; }));

    // Gone: no preference left.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return watcher.colorScheme() == DesktopColorScheme::noPreference; }));
}

TEST(DesktopColorSchemeWatcher, NoBusAndNoFileMeansNoPreference)
{
    // A connection name that was never connected gives a bus with nothing to read. With no file
    // either, the result stays noPreference.
    DesktopColorSchemeWatcher watcher(QDBusConnection(QStringLiteral("norv-not-connected")),
                                      QString());
    EXPECT_EQ(watcher.colorScheme(), DesktopColorScheme::noPreference);
}
