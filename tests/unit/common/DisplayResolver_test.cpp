/*
 * Tests the screen helpers. stableDisplayId hashes an output name into a stored id,
 * isBuiltInOutputName spots panel connectors, and screenDisplayName builds a label.
 * NorvDisplayResolver picks one screen for an IslandDisplayMode and lists all screens. The
 * fixtures are ScreenDescription values built through describeScreen, so their ids come from the
 * same hashing the id tests pin down. Each resolver row checks both resolvedScreenIndex and
 * resolvedScreen, so the two calls must agree.
 */
#include "core/common/NorvDisplayResolver.h"
#include "core/common/ScreenDescription.h"

#include <gtest/gtest.h>

#include <optional>

using namespace norv;

namespace {

// Leaves describeScreen's second argument empty, so only the output name and the primary flag
// distinguish these fixtures.
ScreenDescription screen(const QString &outputName, bool primary = false)
{
    return describeScreen(outputName, QString(), primary);
}

// These three cover the fallback ladder: laptop is recognised as built-in by its eDP name, monitor
// is the only primary screen, and tv is neither.
const ScreenDescription laptop = screen(QStringLiteral("eDP-1"));
const ScreenDescription monitor = screen(QStringLiteral("DP-2"), /*primary=*/true);
const ScreenDescription tv = screen(QStringLiteral("HDMI-1"));

} // namespace

TEST(StableDisplayId, IsFnv1aOfTheOutputNameSoStoredIdsSurviveUpgrades)
{
    // Reference values from an independent FNV-1a implementation.
    EXPECT_EQ(stableDisplayId(QStringLiteral("HDMI-1")), 494947269u);
    EXPECT_EQ(stableDisplayId(QStringLiteral("eDP-1")), 3327778526u);
    EXPECT_EQ(stableDisplayId(QStringLiteral("DP-2")), 515561738u);
}

TEST(StableDisplayId, ZeroIsReservedForScreensWithoutAName)
{
    // The empty name mapping to 0 is what lets the later "specific id 0" row select a screen
    // without a name.
    EXPECT_EQ(stableDisplayId(QString()), 0u);
    // "BEDJW?" is a preimage of 0 under FNV-1a; a real output must still get a usable id.
    EXPECT_NE(stableDisplayId(QStringLiteral("BEDJW?")), 0u);
}

TEST(BuiltInOutputName, RecognisesPanelConnectorsOnly)
{
    // Matching ignores case ("edp-1") and accepts the name with or without a hyphen before the
    // number. "DP-1" is refused even though it is a suffix of "eDP-1", and so is the empty name.
    const struct
    {
        const char *name;
        bool builtIn;
    } cases[] = {
        {"eDP-1", true},      {"eDP1", true},       {"eDP-1-1", true}, {"LVDS-1", true},
        {"LVDS1", true},      {"DSI-1", true},      {"edp-1", true},   {"DP-1", false},
        {"HDMI-A-1", false},  {"XWAYLAND0", false}, {"VGA-1", false},  {"", false},
        {"Virtual-1", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isBuiltInOutputName(QString::fromLatin1(c.name)), c.builtIn) << c.name;
}

TEST(ScreenDisplayName, PrefersTheMonitorModelAndKeepsTwinMonitorsApart)
{
    // A model is shown first with the output name in brackets. A model that is only whitespace is
    // dropped, and a missing output name leaves the model alone.
    EXPECT_EQ(screenDisplayName(QStringLiteral("DP-1"), QStringLiteral("DELL U2720Q")),
              QStringLiteral("DELL U2720Q (DP-1)"));
    EXPECT_EQ(screenDisplayName(QStringLiteral("eDP-1"), QStringLiteral("  ")),
              QStringLiteral("eDP-1"));
    EXPECT_EQ(screenDisplayName(QString(), QStringLiteral("DELL U2720Q")),
              QStringLiteral("DELL U2720Q"));
}

// expected is an index into screens, or nullopt when no screen may be chosen; a displayID of
// nullopt stands for a mode with no stored id.
struct ResolveCase
{
    const char *what;
    QList<ScreenDescription> screens;
    IslandDisplayMode mode;
    std::optional<quint32> displayID;
    bool fallbackBuiltIn;
    std::optional<qsizetype> expected;
};

TEST(NorvDisplayResolver, FollowsTheFallbackOrderOfEachMode)
{
    // Clearing primary gives a screen that is neither built-in nor main, which forces the "first
    // screen" fallback or none.
    ScreenDescription noPrimaryMonitor = monitor;
    noPrimaryMonitor.primary = false;
    // An empty output name gives id 0, yet the screen stays primary.
    ScreenDescription unnamed = screen(QString(), true);

    using enum IslandDisplayMode;
    // clang-format off
    const ResolveCase cases[] = {
        // builtIn: the built-in screen, else the main one, else the first.
        {"builtIn picks the panel even when it is not first", {monitor, laptop}, builtIn, {}, true, 1},
        {"builtIn on a desktop gives the main screen", {tv, monitor}, builtIn, {}, true, 1},
        {"builtIn without panel or main gives the first", {tv, noPrimaryMonitor}, builtIn, {}, true, 0},
        {"builtIn without screens gives none", {}, builtIn, {}, true, std::nullopt},
        // mainDisplay: the main screen, else the first.
        {"mainDisplay ignores the panel", {laptop, monitor}, mainDisplay, {}, true, 1},
        {"mainDisplay without a main screen gives the first", {tv, noPrimaryMonitor}, mainDisplay, {}, true, 0},
        {"mainDisplay without screens gives none", {}, mainDisplay, {}, true, std::nullopt},
        // specific: the id, else the built-in screen (when asked), else the main one.
        {"specific finds the second screen by id", {laptop, tv}, specific, tv.id, true, 1},
        {"specific with an unknown id falls back to the panel", {monitor, laptop}, specific, 42u, true, 1},
        {"specific with an unknown id and no panel gives the main screen", {tv, monitor}, specific, 42u, true, 1},
        {"specific without an id falls back like an unknown id", {monitor, laptop}, specific, {}, true, 1},
        {"specific without the built-in fallback gives the main screen", {laptop, monitor}, specific, 42u, false, 1},
        {"specific never falls back to the first screen", {tv, noPrimaryMonitor}, specific, 42u, true, std::nullopt},
        {"specific id 0 matches a screen without a name", {tv, unnamed}, specific, 0u, false, 1},
    };
    // clang-format on
    for (const ResolveCase &c : cases) {
        SCOPED_TRACE(c.what);
        const auto index = NorvDisplayResolver::resolvedScreenIndex(c.mode, c.displayID,
                                                                    c.fallbackBuiltIn, c.screens);
        EXPECT_EQ(index, c.expected);
        const auto resolved =
            NorvDisplayResolver::resolvedScreen(c.mode, c.displayID, c.fallbackBuiltIn, c.screens);
        // resolvedScreen must be empty exactly when the index is, and otherwise equal the element
        // at that index.
        ASSERT_EQ(resolved.has_value(), c.expected.has_value());
        if (resolved) {
            EXPECT_EQ(*resolved, c.screens.at(*c.expected));
        }
    }
}

TEST(NorvDisplayResolver, ListsEveryScreenInPlatformOrder)
{
    // The entries keep the input order rather than putting the primary screen first, and each
    // carries the id, output name and built-in flag.
    const auto entries = NorvDisplayResolver::availableScreens({monitor, laptop});
    const QList<ScreenListEntry> expected{{monitor.id, QStringLiteral("DP-2"), false},
                                          {laptop.id, QStringLiteral("eDP-1"), true}};
    EXPECT_EQ(entries, expected);
    EXPECT_TRUE(NorvDisplayResolver::availableScreens({}).isEmpty());
}
