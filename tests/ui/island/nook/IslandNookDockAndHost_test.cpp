/*
 * Tests the nook dock, which lists sections by settings and stores a tapped section, and the panel
 * host, which shows the selected section's panel. Both read and write the same IslandNookStore.
 * The store keeps the selection in preferences and keeps the CPU and RAM sparkline histories. The
 * host swaps panels when the store's selection changes, limits its scroll area by the content
 * metrics and samples dashboard figures into the store only while shown.
 */
#include "core/island/data/nook/IslandNookStore.h"
#include "core/settings/PreferencesStore.h"
#include "support/ManualTime.h"
#include "support/TestSupport.h"
#include "ui/island/nook/IslandNookCalendarPanel.h"
#include "ui/island/nook/IslandNookDockView.h"
#include "ui/island/nook/IslandNookFocusPanel.h"
#include "ui/island/nook/IslandNookMonitorPanel.h"
#include "ui/island/nook/IslandNookPanelHost.h"

#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace norv;

namespace {

// Shared setup of in-memory preferences, a manual scheduler and a clock fixed at 10:00 on 12
// August 2026. The actions raise only.
struct Fixture
{
    std::unique_ptr<PreferencesStore> prefs = PreferencesStore::inMemory();
    test::ManualScheduler scheduler;
    test::ManualClock clock{QDateTime(QDate(2026, 8, 12), QTime(10, 0), Qt::LocalTime)};
    // The store is declared after prefs and scheduler so those are built first, and it is held by
    // pointer so a test can replace it.
    std::unique_ptr<IslandNookStore> store = std::make_unique<IslandNookStore>(*prefs, scheduler);
    int raised = 0;
    IslandNookActions actions{[this] { ++raised; }, {}, {}, {}, {}};
};

} // namespace

TEST(IslandNookDockView, OffersSectionsBySettingsAndPersistsATappedSection)
{
    Fixture f;
    IslandNookDockView dock(*f.store, f.actions);
    dock.setLocale(QLocale(QStringLiteral("en_US")));
    DynamicIslandSettingsSnapshot settings;
    dock.setSettings(settings);
    dock.resize(400, IslandNookDockView::kHeight);
    dock.show();
    // Default settings offer four sections, and the dock starts with monitor selected.
    EXPECT_EQ(dock.sections().size(), 4);

    settings.eventMediaEnabled = false;
    settings.eventSystemMetricsEnabled = false;
    dock.setSettings(settings);
    // Turning off media and system metrics removes music and monitor, and a missing section has an
    // empty item rect.
    EXPECT_EQ(dock.sections(),
              (QList<IslandNookSection>{IslandNookSection::focus, IslandNookSection::calendar}));
    EXPECT_TRUE(dock.itemRect(IslandNookSection::music).isEmpty());

    // Without actions a tap changes nothing.
    dock.setActionsEnabled(false);
    QTest::mouseClick(&dock, Qt::LeftButton, {},
                      dock.itemRect(IslandNookSection::calendar).center().toPoint());
    EXPECT_EQ(f.store->selectedSection(), IslandNookSection::monitor);
    EXPECT_EQ(f.raised, 0);

    dock.setActionsEnabled(true);
    const QRectF narrow = dock.itemRect(IslandNookSection::calendar);
    QTest::mouseClick(&dock, Qt::LeftButton, {}, narrow.center().toPoint());
    EXPECT_EQ(f.store->selectedSection(), IslandNookSection::calendar);
    EXPECT_EQ(f.raised, 1);
    // The selected item widens to show its title.
    EXPECT_GT(dock.itemRect(IslandNookSection::calendar).width(), narrow.width());

    // The choice survives a new store on the same preferences (a restart).
    f.store = std::make_unique<IslandNookStore>(*f.prefs, f.scheduler);
    EXPECT_EQ(f.store->selectedSection(), IslandNookSection::calendar);
}

TEST(IslandNookPanelHost, ShowsTheSectionsPanelAndTasksShowsTheMonitor)
{
    Fixture f;
    f.store->selectSection(IslandNookSection::tasks);
    IslandNookPanelHost host(*f.store, f.clock, f.actions, {});
    // Tasks has no panel of its own, so the host falls back to the monitor panel.
    EXPECT_EQ(host.shownSection(), IslandNookSection::monitor);
    EXPECT_NE(qobject_cast<IslandNookMonitorPanel *>(host.currentPanel()), nullptr);

    f.store->selectSection(IslandNookSection::focus);
    EXPECT_NE(qobject_cast<IslandNookFocusPanel *>(host.currentPanel()), nullptr);

    // The spy is made before showing, and the request may come through the event loop, so the test
    // pumps events until it sees one.
    QSignalSpy reload(&host, &IslandNookPanelHost::calendarReloadRequested);
    host.show();
    f.store->selectSection(IslandNookSection::calendar);
    auto *calendar = qobject_cast<IslandNookCalendarPanel *>(host.currentPanel());
    ASSERT_NE(calendar, nullptr);
    // The calendar opens on the clock's month, not on a fixed one.
    EXPECT_EQ(calendar->month(), 8);
    EXPECT_EQ(calendar->year(), 2026);
    EXPECT_TRUE(test::processEventsUntil([&] { return reload.count() >= 1; }));

    // A body height of 300 caps the scroll area at 292, while a height of 100 still allows 120.
    for (const auto &[height, limit] : {std::pair{300.0, 292}, std::pair{100.0, 120}}) {
        IslandContentMetrics metrics;
        metrics.bodyHeight = height;
        host.setContentMetrics(metrics);
        EXPECT_EQ(host.scrollArea()->maximumHeight(), limit);
    }
    EXPECT_EQ(host.scrollArea()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST(IslandNookPanelHost, SamplesMetricsOnAppearanceAndOnChangeWhileShown)
{
    Fixture f;
    IslandNookPanelHost host(*f.store, f.clock, f.actions, {});
    MonitorDashboard dashboard;
    dashboard.cpu.totalUsage = 20;
    dashboard.memory.totalBytes = 1000;
    dashboard.memory.usedBytes = 250;
    // While hidden, setDashboard records nothing.
    host.setDashboard(dashboard); // hidden: no sample
    EXPECT_TRUE(f.store->cpuSparkline().isEmpty());

    host.show();
    EXPECT_EQ(f.store->cpuSparkline(), QList<double>{20});
    // RAM is sampled as a percentage of total memory, so 250 of 1000 bytes gives 25.
    EXPECT_EQ(f.store->ramSparkline(), QList<double>{25});

    // Only a change in CPU usage or the memory figures adds a sample; uptime alone does not.
    dashboard.uptime = 99; // neither figure changed: no sample
    host.setDashboard(dashboard);
    EXPECT_EQ(f.store->cpuSparkline().size(), 1);

    dashboard.memory.usedBytes = 500;
    host.setDashboard(dashboard);
    // 500 of 1000 bytes appends 50 after the earlier 25.
    EXPECT_EQ(f.store->ramSparkline(), (QList<double>{25, 50}));

    // Zero total memory samples 0, not a division by zero.
    dashboard.memory.totalBytes = 0;
    host.setDashboard(dashboard);
    EXPECT_EQ(f.store->ramSparkline().last(), 0);
}
