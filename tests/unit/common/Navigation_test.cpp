/*
 * Tests three things. Destinations round-trip through their raw strings, and each one maps to a
 * "nav." localization key. NavigationState starts on overview and emits selectionChanged only when
 * the value really changes. ModuleRuntimeRow::overviewRows combines an AppConfiguration over an
 * in-memory store with three run-time flags to build the overview rows.
 */
#include "core/common/ModuleRuntimeRow.h"
#include "core/common/NavigationState.h"
#include "core/settings/AppConfiguration.h"
#include "core/settings/DynamicIslandConfiguration.h"
#include "core/settings/PreferencesStore.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace norv;

TEST(NorvDestination, RawValuesRoundTripExactlyAndKeysFollowThem)
{
    QStringList raws;
    // The raw strings are matched exactly. The failing inputs show there is no case folding and no
    // trimming, and an empty string has no destination.
    for (NorvDestination destination : kAllDestinations) {
        raws << toString(destination);
        EXPECT_EQ(enumFromString<NorvDestination>(toString(destination)), destination);
        EXPECT_EQ(localizationKey(destination), "nav." + toString(destination));
    }
    EXPECT_EQ(raws, QStringList({"overview", "smartCleaner", "systemMonitor", "deviceControl",
                                 "dynamicIsland", "diagnostics", "settings"}));
    for (const char *raw : {"Overview", "", "cleaner", "settings "})
        EXPECT_EQ(enumFromString<NorvDestination>(QString::fromLatin1(raw)), std::nullopt) << raw;
}

TEST(NavigationState, StartsOnOverviewAndNotifiesOnlyRealChanges)
{
    NavigationState navigation;
    QSignalSpy spy(&navigation, &NavigationState::selectionChanged);
    EXPECT_EQ(navigation.selection(), NorvDestination::overview);
    // Setting the current value, or the same value twice, emits nothing: three calls here produce
    // one signal.
    navigation.setSelection(NorvDestination::overview);
    EXPECT_EQ(spy.count(), 0);
    navigation.setSelection(NorvDestination::diagnostics);
    navigation.setSelection(NorvDestination::diagnostics);
    EXPECT_EQ(spy.count(), 1);
}

TEST(ModuleRuntimeRow, OverviewRowsForAFreshStoreAndTheIslandFollowingItsAppliedConfiguration)
{
    auto store = PreferencesStore::inMemory();
    DynamicIslandConfiguration island(*store);
    // AppConfiguration reaches the island configuration through a function that returns the object
    // built above.
    AppConfiguration config(*store, [&]() -> DynamicIslandConfiguration & { return island; });

    using Row = ModuleRuntimeRow;
    // On a fresh store the cleaner and monitor rows are enabled and the device and island rows are
    // not.
    EXPECT_EQ(
        Row::overviewRows(config, true, false, false),
        QList<Row>({{NorvModuleID::smartCleaner, true, true, NorvDestination::smartCleaner},
                    {NorvModuleID::systemMonitor, true, true, NorvDestination::systemMonitor},
                    {NorvModuleID::deviceControl, false, false, NorvDestination::deviceControl},
                    {NorvModuleID::dynamicIsland, false, false, NorvDestination::dynamicIsland}}));

    // The island row ignores its module switch and reads the applied island configuration.
    config.setModuleEnabled(NorvModuleID::dynamicIsland, true);
    // With the island module switch on but the island configuration still disabled, the island row
    // stays disabled.
    EXPECT_FALSE(Row::overviewRows(config, false, false, false).at(3).isEnabled);
    island.setDynamicIslandEnabled(true);
    // Moving the flags from (true, false, false) to (false, true, true) makes the monitor row
    // inactive and the device and island rows active.
    const QList<Row> rows = Row::overviewRows(config, false, true, true);
    EXPECT_TRUE(rows.at(3).isEnabled);
    EXPECT_TRUE(rows.at(3).isActive);
    EXPECT_TRUE(rows.at(2).isActive);
    EXPECT_FALSE(rows.at(1).isActive);
}
