/*
 * Tests NorvShortcutRouter by announcing global hot keys through a recording backend into
 * GlobalShortcutManager and waiting for the router's handled signal. The fixture shares counters
 * with the router's two callbacks, a scan request and a side panel toggle. That lets each test
 * check what an action did to the selection in NavigationState, to the main window's visibility
 * and to those callbacks. A frameless tool panel shown next to the main window checks that only
 * main windows are hidden and shown.
 */
#include "core/common/NavigationState.h"
#include "core/settings/PreferencesStore.h"
#include "core/shortcuts/GlobalShortcutManager.h"
#include "support/TestSupport.h"
#include "ui/shortcuts/NorvShortcutRouter.h"
#include "unit/shortcuts/RecordingHotKeyBackend.h"

#include <QMainWindow>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

using namespace norv;

namespace {

// Members initialize in declaration order, so the counters and scanAccepted exist before router,
// whose callbacks capture this. The callbacks read mainWindow only when called, and the spy on
// handled needs the router already built.
struct RouterFixture : ::testing::Test
{
    std::unique_ptr<PreferencesStore> store = PreferencesStore::inMemory();
    test::RecordingHotKeyBackend backend;
    GlobalShortcutManager manager{*store, backend};
    NavigationState navigation;
    int scans = 0;
    // What the cleaner answers to a scan request: false while it cleans.
    bool scanAccepted = true;
    int sidebarToggles = 0;
    // Whether the cleaner was selected and the window shown when each scan started.
    QList<bool> readyAtScan;
    // The router's third argument holds two callbacks: the scan request, which reports whether the
    // cleaner accepted it, and the side panel toggle.
    NorvShortcutRouter router{manager,
                              navigation,
                              {[this] {
                                   ++scans;
                                   // Each scan records whether the cleaner was selected and the
                                   // window visible at that moment; StartCleanerScan checks this
                                   // list.
                                   readyAtScan << (navigation.selection() ==
                                                       NorvDestination::smartCleaner &&
                                                   mainWindow.isVisible());
                                   return scanAccepted;
                               },
                               [this] { ++sidebarToggles; }}};
    QMainWindow mainWindow;
    // A floating panel (like the side panel) is not a window the router shows or hides.
    QWidget panel{nullptr, Qt::Tool | Qt::FramelessWindowHint};
    QSignalSpy handled{&router, &NorvShortcutRouter::handled};

    // Each test starts with both the main window and the floating panel visible.
    void SetUp() override
    {
        mainWindow.show();
        panel.show();
    }

    /** Announces the action's hot key as the service would and waits for the router. */
    void press(ShortcutAction action)
    {
        const int before = handled.count();
        // The signature and the action's hot key number are what the backend would report for this
        // shortcut.
        Q_EMIT backend.activated(GlobalShortcutManager::kSignature, hotKeyNumber(action));
        // The router may answer later through the event loop, so press waits until handled has
        // fired once more.
        ASSERT_TRUE(test::processEventsUntil([&] { return handled.count() > before; }));
    }
};

} // namespace

TEST_F(RouterFixture, ToggleAppHidesTheMainWindowsAndBringsThemBack)
{
    press(ShortcutAction::toggleApp);
    EXPECT_FALSE(mainWindow.isVisible());
    // Hiding the app leaves the tool panel visible.
    EXPECT_TRUE(panel.isVisible());
    press(ShortcutAction::toggleApp);
    EXPECT_TRUE(mainWindow.isVisible());
    EXPECT_TRUE(panel.isVisible());

    // A minimized main window counts as not shown: the shortcut brings it back.
    mainWindow.showMinimized();
    press(ShortcutAction::toggleApp);
    EXPECT_TRUE(mainWindow.isVisible());
    EXPECT_FALSE(mainWindow.isMinimized());
}

TEST_F(RouterFixture, OpenActionsSelectTheirToolAndShowTheHiddenWindow)
{
    const std::pair<ShortcutAction, NorvDestination> cases[] = {
        {ShortcutAction::openSmartCleaner, NorvDestination::smartCleaner},
        {ShortcutAction::openSystemMonitor, NorvDestination::systemMonitor},
        {ShortcutAction::openDeviceControl, NorvDestination::deviceControl},
    };
    for (const auto &[action, destination] : cases) {
        SCOPED_TRACE(toString(action).toStdString());
        // The window is hidden before each press, so every case shows that the open action brings
        // it back.
        mainWindow.hide();
        press(action);
        EXPECT_EQ(navigation.selection(), destination);
        EXPECT_TRUE(mainWindow.isVisible());
    }
    // Open actions select their tool without ever calling the scan callback.
    EXPECT_EQ(scans, 0);
}

TEST_F(RouterFixture, OpeningTheSelectedToolAgainDoesNotRenotifyTheSelection)
{
    navigation.setSelection(NorvDestination::smartCleaner);
    QSignalSpy selectionChanged(&navigation, &NavigationState::selectionChanged);
    mainWindow.hide();
    press(ShortcutAction::openSmartCleaner);
    EXPECT_TRUE(mainWindow.isVisible());
    EXPECT_EQ(selectionChanged.count(), 0);
}

TEST_F(RouterFixture, StartCleanerScanOpensTheCleanerThenStartsAScanEachTime)
{
    mainWindow.hide();
    press(ShortcutAction::startCleanerScan);
    // The scan can run after handled is emitted, so each press waits for the counter as well.
    ASSERT_TRUE(test::processEventsUntil([&] { return scans == 1; }));
    press(ShortcutAction::startCleanerScan);
    ASSERT_TRUE(test::processEventsUntil([&] { return scans == 2; }));
    // Both scans, including the first one pressed while the window was hidden, found the cleaner
    // selected and the window shown.
    EXPECT_EQ(readyAtScan, (QList<bool>{true, true}));
}

TEST_F(RouterFixture, AScanTheCleanerRefusesIsNotReportedAsStarted)
{
    // cleanerScanRequested carries the callback's answer as its first argument.
    QSignalSpy requested(&router, &NorvShortcutRouter::cleanerScanRequested);
    press(ShortcutAction::startCleanerScan);
    ASSERT_TRUE(test::processEventsUntil([&] { return requested.count() == 1; }));
    // Once the callback refuses, the signal still fires, but it reports false.
    scanAccepted = false; // a clean is running
    press(ShortcutAction::startCleanerScan);
    ASSERT_TRUE(test::processEventsUntil([&] { return requested.count() == 2; }));
    EXPECT_TRUE(requested.at(0).at(0).toBool());
    EXPECT_FALSE(requested.at(1).at(0).toBool());
}

TEST_F(RouterFixture, SidePanelTogglesAndIslandActionsAreLeftToTheIsland)
{
    press(ShortcutAction::toggleMonitorSidebar);
    EXPECT_EQ(sidebarToggles, 1);

    navigation.setSelection(NorvDestination::diagnostics);
    mainWindow.hide();
    press(ShortcutAction::toggleDynamicIsland);
    press(ShortcutAction::toggleIslandExpanded);
    // Neither island action changes the selection, shows the window or calls either callback.
    EXPECT_EQ(navigation.selection(), NorvDestination::diagnostics);
    EXPECT_FALSE(mainWindow.isVisible());
    EXPECT_EQ(sidebarToggles, 1);
    EXPECT_EQ(scans, 0);
}

TEST_F(RouterFixture, MissingCollaboratorsMakeTheirActionsDoNothing)
{
    // Built with no callbacks and driven through handle() directly, without any hot key.
    NorvShortcutRouter bare(manager, navigation);
    bare.handle(ShortcutAction::toggleMonitorSidebar);
    bare.handle(ShortcutAction::startCleanerScan);
    // Without a scan callback, startCleanerScan still selects the cleaner; only the scan is
    // skipped.
    EXPECT_EQ(navigation.selection(), NorvDestination::smartCleaner);
}
