/*
 * Checks the overview page: metric cards and the CPU chart fed by the sampler, header lines from a
 * machine summary read again on each show, and module rows whose switches and statuses go through
 * ModuleStates. The fixture builds the sampler and ModuleStates lazily and links ModuleStates to
 * FakeIslandController, which starts or stops with the applied island flag and notifies its
 * watchers. The view reads the summary on the global thread pool, so showFresh waits for
 * summaryRefreshed and then settles queued tasks. A navigation callback records destinations and,
 * when asked, deletes the page from inside the click, as the router does.
 */
#include "core/base/ByteCountFormat.h"
#include "core/common/L10n.h"
#include "core/monitor/SystemMonitorService.h"
#include "core/overview/ModuleStates.h"
#include "core/overview/UptimeFormat.h"
#include "core/settings/AppConfiguration.h"
#include "core/settings/DynamicIslandConfiguration.h"
#include "core/settings/PreferencesStore.h"
#include "support/TestSupport.h"
#include "ui/common/charts/LineChart.h"
#include "ui/monitor/charts/UsageBar.h"
#include "ui/overview/OverviewMetricCard.h"
#include "ui/overview/OverviewView.h"
#include "unit/devicecontrol/DeviceControlTestRig.h"
#include "unit/monitor/MonitorFakes.h"

#include <QCheckBox>
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

namespace norv {
namespace {

using test::processEventsUntil;
using Metric = OverviewView::Metric;

const QLocale kEnglish(QStringLiteral("en_US"));

// An English translation looked up by key, so expectations track the string tables.
QString text(const char *key)
{
    return L10n::tr(QString::fromLatin1(key), kEnglish);
}

/**
 * Stands in for the island window controller: it follows the applied enabled flag when told to
 * (as applySettingsChange does) and when the screens change (as startIfEnabled does), and tells
 * its watchers when it starts or stops.
 */
struct FakeIslandController
{
    explicit FakeIslandController(DynamicIslandConfiguration &configuration)
        : configuration(configuration)
    {}

    void applySettingsChange()
    {
        ++applyCalls;
        follow();
    }
    void screensChanged() { follow(); }
    // Compares the applied flag, not a pending one, with running, and only a change notifies the
    // watchers. A watcher whose receiver is gone is skipped.
    void follow()
    {
        const bool enabled = configuration.appliedSnapshot().dynamicIslandEnabled;
        if (enabled == running)
            return;
        running = enabled;
        for (auto &[receiver, changed] : watchers) {
            if (receiver)
                changed();
        }
    }

    DynamicIslandConfiguration &configuration;
    bool running = false;
    // Counts applySettingsChange calls only; screen changes are not counted.
    int applyCalls = 0;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> watchers;
};

class OverviewViewTest : public ::testing::Test
{
protected:
    OverviewViewTest()
    {
        summary.modelName = QStringLiteral("ThinkPad X1 Carbon Gen 11");
        summary.osVersionString = QStringLiteral("Debian GNU/Linux 12");
        summary.osMarketingName = QStringLiteral("Bookworm");
        summary.chipName = QStringLiteral("13th Gen Intel(R) Core(TM) i7-1365U");
        summary.physicalMemoryBytes = 16ULL << 30;
        summary.deviceName = QStringLiteral("workstation");
        // 2 days, 5 h, 13 min and 7 s show as "2 d 5 h 13 min"; the seconds are dropped.
        reader.uptime = 2 * 86400 + 5 * 3600 + 13 * 60 + 7;
        smc.temperature = 47.4;
    }
    ~OverviewViewTest() override
    {
        // The view is destroyed first, then the pool is drained, so a summary read still running
        // cannot touch fields of a fixture being torn down.
        view.reset();
        // The view reads the machine summary on the thread pool from this fixture: a read still
        // running after the test must not outlive it.
        QThreadPool::globalInstance()->waitForDone();
    }

    /** The sampler, created (and so sampled once) on first use from the reader's figures. */
    SystemMonitorService &sampler()
    {
        // Created on first use, which takes the first sample from whatever the reader holds at
        // that moment.
        if (!monitor)
            monitor = std::make_unique<SystemMonitorService>(reader, smc, scheduler);
        return *monitor;
    }

    OverviewView &make()
    {
        // The old view is destroyed before the new one, so only one is ever connected to the
        // sampler and states.
        view.reset();
        OverviewView::Services services;
        services.monitor = &sampler();
        services.states = &moduleStates();
        // Runs on a pool thread, so summaryReads is atomic.
        services.machineSummary = [this] {
            ++summaryReads;
            return summary;
        };
        // Navigation is recorded before any deletion, so the test still sees it after the page is
        // gone.
        view = std::make_unique<OverviewView>(
            std::move(services),
            [this](NorvDestination d) {
                navigated << d;
                // As the router does: the page is deleted while its button's click runs.
                if (discardOnNavigate)
                    delete view.release();
            },
            kEnglish);
        // A fixed size gives the cards and charts room to lay out for the pixel checks.
        view->resize(900, 900);
        return *view;
    }

    /** The module states on the sampler, the lock rig and the fake island controller. */
    ModuleStates &moduleStates()
    {
        if (!states) {
            // The island link gives ModuleStates a way to ask whether the controller is running
            // and to apply settings through it.
            states = std::make_unique<ModuleStates>(
                config, island, &sampler(), locks.service.get(),
                ModuleStates::IslandLink{[this] { return controller.running; },
                                         [this] { controller.applySettingsChange(); }});
            // The watcher is keyed to a QPointer on states, so follow() skips it once the states
            // are gone.
            controller.watchers.emplace_back(states.get(),
                                             [this] { states->islandRunningChanged(); });
        }
        return *states;
    }

    /** Shown, with the summary read and the module rows brought up to date. */
    OverviewView &showFresh()
    {
        OverviewView &v = make();
        // Only the refresh after this show is counted, and showFresh waits until it has arrived.
        summariesShown = 0;
        QObject::connect(&v, &OverviewView::summaryRefreshed, [this] { ++summariesShown; });
        v.show();
        EXPECT_TRUE(processEventsUntil([this] { return summariesShown == 1; }));
        settle();
        return v;
    }

    /** Runs every queued task: module refreshes and island tasks. */
    void settle()
    {
        // Five passes let one queued task post another and still run.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    QString cardValue(Metric metric) const { return view->card(metric)->value(); }
    QString cardSubtitle(Metric metric) const { return view->card(metric)->subtitle(); }
    bool islandSwitchOn() const
    {
        return view->moduleSwitch(NorvModuleID::dynamicIsland)->isChecked();
    }

    // The store is declared before island and config, and the clock before the scheduler, because
    // each is built from the one before. view comes last, so it is destroyed before everything it
    // uses.
    std::unique_ptr<PreferencesStore> store = PreferencesStore::inMemory();
    DynamicIslandConfiguration island{*store};
    AppConfiguration config{*store, [this]() -> DynamicIslandConfiguration & { return island; }};
    test::ManualClock clock{QDateTime(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC)};
    test::ManualScheduler scheduler{clock};
    test::FakeReader reader;
    test::FakeSensors smc;
    std::unique_ptr<SystemMonitorService> monitor;
    devicetest::DeviceControlRig locks;
    FakeIslandController controller{island};
    // Destroyed before controller, monitor and locks, which it refers to.
    std::unique_ptr<ModuleStates> states;
    MachineSummary summary;
    std::atomic<int> summaryReads{0};
    int summariesShown = 0;
    QList<NorvDestination> navigated;
    bool discardOnNavigate = false;
    std::unique_ptr<OverviewView> view;
};

TEST_F(OverviewViewTest, CardsBeforeTheSecondSampleWithEmptyTotalsAndNoTemperature)
{
    reader.memory = MemoryReading{0, 0, 0, 0, 0, 0};
    reader.disk = DiskReading{QStringLiteral("/home"), 0, 0};
    smc.temperature.reset();
    // One sample only: the CPU card reads "0.0%" and the chart holds a single value drawn as a
    // dot.
    reader.cpu = CpuTicks{100, 50, 850, 0};
    showFresh();

    EXPECT_EQ(cardValue(Metric::cpu), "0.0%");
    EXPECT_EQ(cardSubtitle(Metric::cpu), "4 " + text("overview.cores"));
    EXPECT_EQ(view->cpuChart()->values().size(), 1);
    EXPECT_EQ(view->cpuChart()->seriesPoints().first().size(), 1) << "a dot, not a line";
    EXPECT_EQ(view->memoryBar()->fraction(), 0.0);
    EXPECT_EQ(cardValue(Metric::disk), "0%");
    EXPECT_EQ(view->diskBar()->fraction(), 0.0);
    EXPECT_EQ(cardSubtitle(Metric::disk), "/home");
    EXPECT_EQ(cardValue(Metric::temperature), text("temp.unavailable"));
    EXPECT_EQ(cardSubtitle(Metric::temperature), text("temp.reason.noCpuSensor"));
    EXPECT_EQ(view->uptimeText(), "2 d 5 h 13 min");

    // The second sample: a quarter of the interval busy, real totals, a sensor that answers.
    reader.cpu = CpuTicks{150, 100, 1150, 0};
    // 16 GiB and 12 GiB give a memory bar of 0.25; disk 1000 and 600 read "40%" and 0.4.
    reader.memory = MemoryReading{16ULL << 30, 12ULL << 30, 0, 0, 0, 0};
    reader.disk = DiskReading{QStringLiteral("/home"), 1000, 600};
    smc.temperature = 51.2;
    // The uptime is re-read with each sample and formatted by formatUptime.
    reader.uptime = 59;
    sampler().refresh();

    EXPECT_EQ(cardValue(Metric::cpu), "25.0%");
    EXPECT_EQ(view->cpuChart()->seriesPoints().first().size(), 2);
    EXPECT_DOUBLE_EQ(view->memoryBar()->fraction(), 0.25);
    EXPECT_EQ(cardValue(Metric::disk), "40%");
    EXPECT_DOUBLE_EQ(view->diskBar()->fraction(), 0.4);
    EXPECT_EQ(cardValue(Metric::temperature), QStringLiteral("51\u00B0"));
    EXPECT_TRUE(cardSubtitle(Metric::temperature).isEmpty());
    EXPECT_EQ(view->uptimeText(), formatUptime(59, kEnglish));
}

bool isAccent(const QColor &c)
{
    // A strong blue with some red and little green: the chart's line colour, not background or
    // text.
    return c.alpha() > 0 && c.blue() > 200 && c.red() > 100 && c.green() < 160;
}

/** Rows (top first) of the chart's picture that hold accent pixels. */
QList<int> accentRows(LineChart &line)
{
    // Renders the widget as shown and lists each row that holds at least one accent pixel.
    const QImage image = line.grab().toImage();
    QList<int> rows;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (isAccent(image.pixelColor(x, y))) {
                rows << y;
                break;
            }
        }
    }
    return rows;
}

TEST_F(OverviewViewTest, CpuChartScalesToItsLargestValueButAtLeastOne)
{
    showFresh();
    LineChart &line = *view->cpuChart();
    // The card has room for the line only: the compact style, 36 points high.
    ASSERT_EQ(line.style(), LineChart::Style::compact);
    // The chart is 36 points high, so row 0 is the top and row 35 the bottom.
    ASSERT_EQ(line.height(), 36);
    // No values: nothing is drawn.
    line.setValues({});
    EXPECT_TRUE(accentRows(line).isEmpty());
    // One value is a dot, not a line.
    line.setValues({42.0});
    QList<int> rows = accentRows(line);
    ASSERT_FALSE(rows.isEmpty());
    // A single value gives at most four rows of pixels: a dot, not a line.
    EXPECT_LE(rows.size(), 4);

    // The largest value reaches the top, zero the bottom.
    line.setValues({0.0, 50.0});
    rows = accentRows(line);
    ASSERT_FALSE(rows.isEmpty());
    // With 50 as the largest value, 50 reaches the top and 0 the bottom.
    EXPECT_LE(rows.first(), 2);
    EXPECT_GE(rows.last(), 33);
    // Below 1 the scale stays 1: a largest value of 0.5 reaches half the height, not the top.
    line.setValues({0.0, 0.5});
    rows = accentRows(line);
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_GE(rows.first(), 15);
    EXPECT_LE(rows.first(), 19);
}

TEST_F(OverviewViewTest, HeaderLinesAndTheSummaryReadAgainOnEveryAppearance)
{
    showFresh();
    const QStringList lines = view->headerLines();
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines.at(0), "ThinkPad X1 Carbon Gen 11");
    // The version is followed by the release name in parentheses; the chip and installed memory
    // are joined with a middle dot.
    EXPECT_EQ(lines.at(1), "Debian GNU/Linux 12 (Bookworm)");
    EXPECT_EQ(lines.at(2), "13th Gen Intel(R) Core(TM) i7-1365U \u00B7 " +
                               ByteCountFormat::string(qint64(16) << 30, kEnglish));
    EXPECT_EQ(lines.at(3), "workstation");
    EXPECT_EQ(summaryReads, 1);

    // The rename only shows after hide and show read the summary a second time.
    summary.deviceName = QStringLiteral("renamed");
    view->hide();
    view->show();
    ASSERT_TRUE(processEventsUntil([this] { return summariesShown == 2; }));
    EXPECT_EQ(summaryReads, 2);
    EXPECT_EQ(view->headerLines().at(3), "renamed");
}

TEST_F(OverviewViewTest, ModuleRowsForAFreshStoreAndALockMakingTheDeviceRowActive)
{
    // The sampler is started so the monitor row reads active.
    sampler().start();
    showFresh();
    const struct
    {
        NorvModuleID id;
        bool enabled;
        const char *status;
    } fresh[] = {
        {NorvModuleID::smartCleaner, true, "status.active"},
        {NorvModuleID::systemMonitor, true, "status.active"},
        {NorvModuleID::deviceControl, false, "status.inactive"},
        {NorvModuleID::dynamicIsland, false, "status.inactive"},
    };
    for (const auto &row : fresh) {
        SCOPED_TRACE(qPrintable(toString(row.id)));
        EXPECT_EQ(view->moduleSwitch(row.id)->isChecked(), row.enabled);
        EXPECT_EQ(view->moduleStatus(row.id), text(row.status));
    }
    // Diagnostics has no switch row.
    EXPECT_EQ(view->moduleSwitch(NorvModuleID::diagnostics), nullptr);

    // Either lock alone makes the device row active, and unlockAll makes it inactive again.
    for (const bool keyboard : {true, false}) {
        SCOPED_TRACE(keyboard ? "keyboard" : "trackpad");
        if (keyboard)
            locks.service->setKeyboardLock(true);
        else
            locks.service->setTrackpadLock(true);
        settle();
        EXPECT_EQ(view->moduleStatus(NorvModuleID::deviceControl), text("status.active"));
        locks.service->unlockAll();
        settle();
        EXPECT_EQ(view->moduleStatus(NorvModuleID::deviceControl), text("status.inactive"));
    }

    // Stopping the sampler makes the monitor row inactive.
    sampler().stop();
    settle();
    EXPECT_EQ(view->moduleStatus(NorvModuleID::systemMonitor), text("status.inactive"));
}

TEST_F(OverviewViewTest, ModuleSwitchesWriteOnlyTheirModuleSwitch)
{
    showFresh();
    view->moduleSwitch(NorvModuleID::smartCleaner)->click();
    view->moduleSwitch(NorvModuleID::deviceControl)->click();
    settle();
    EXPECT_FALSE(config.isModuleEnabled(NorvModuleID::smartCleaner));
    EXPECT_TRUE(config.isModuleEnabled(NorvModuleID::deviceControl));
    // The cleaner counts as busy exactly while it is switched on.
    EXPECT_EQ(view->moduleStatus(NorvModuleID::smartCleaner), text("status.inactive"));
    EXPECT_FALSE(view->moduleSwitch(NorvModuleID::smartCleaner)->isChecked());
    // Neither the island setting nor the controller is touched by other modules' switches.
    EXPECT_FALSE(config.isModuleEnabled(NorvModuleID::dynamicIsland));
    EXPECT_EQ(controller.applyCalls, 0);
}

TEST_F(OverviewViewTest, IslandSwitchStartsAndStopsTheIslandThroughAQueuedTask)
{
    showFresh();
    QCheckBox *toggle = view->moduleSwitch(NorvModuleID::dynamicIsland);

    toggle->click();
    EXPECT_TRUE(config.dynamicIslandEnabled());
    // The click writes the setting at once, but the controller is applied later in a queued task.
    EXPECT_EQ(controller.applyCalls, 0) << "the island is started later, not inside the click";
    settle();
    EXPECT_EQ(controller.applyCalls, 1);
    EXPECT_TRUE(controller.running);
    EXPECT_TRUE(islandSwitchOn());
    EXPECT_EQ(view->moduleStatus(NorvModuleID::dynamicIsland), text("status.active"));

    toggle->click();
    settle();
    EXPECT_FALSE(controller.running);
    EXPECT_FALSE(islandSwitchOn());
    EXPECT_EQ(view->moduleStatus(NorvModuleID::dynamicIsland), text("status.inactive"));

    // Quick clicks: the queued tasks run after both, and the island ends as the switch does.
    for (const bool finalOn : {false, true}) {
        SCOPED_TRACE(finalOn ? "off-on" : "on-off");
        if (finalOn)
            toggle->click();
        toggle->click();
        toggle->click();
        settle();
        EXPECT_EQ(controller.running, finalOn);
        EXPECT_EQ(islandSwitchOn(), finalOn);
        EXPECT_EQ(config.dynamicIslandEnabled(), finalOn);
    }
}

TEST_F(OverviewViewTest, IslandSwitchStillActsWhenThePageIsDiscardedRightAfterTheClick)
{
    showFresh();
    view->moduleSwitch(NorvModuleID::dynamicIsland)->click();
    // The queued apply is not tied to the page, so it still runs after the page is destroyed.
    view.reset();
    settle();
    EXPECT_TRUE(controller.running);
}

TEST_F(OverviewViewTest, WithLiveApplyOffSwitchSettingAndIslandAgree)
{
    // With live apply off, edits wait as pending changes; switching the island on must apply them
    // together with the enabled flag.
    island.setLiveApplyEnabled(false);
    // An edit waiting on the island screen.
    island.setIslandExpandedHeight(300);
    ASSERT_TRUE(island.pendingChanges());
    showFresh();
    QCheckBox *toggle = view->moduleSwitch(NorvModuleID::dynamicIsland);

    toggle->click();
    settle();
    EXPECT_TRUE(island.appliedSnapshot().dynamicIslandEnabled);
    EXPECT_EQ(island.appliedSnapshot().expandedHeight, 300) << "pending edits are applied too";
    EXPECT_FALSE(island.pendingChanges());
    EXPECT_TRUE(controller.running);
    EXPECT_TRUE(islandSwitchOn());

    toggle->click();
    settle();
    EXPECT_FALSE(island.appliedSnapshot().dynamicIslandEnabled);
    EXPECT_FALSE(controller.running);
    EXPECT_FALSE(islandSwitchOn());
    // A screen change re-reads the applied setting: the island must not come back by itself.
    controller.screensChanged();
    settle();
    EXPECT_FALSE(controller.running);
    EXPECT_FALSE(islandSwitchOn());
    EXPECT_EQ(view->moduleStatus(NorvModuleID::dynamicIsland), text("status.inactive"));
}

TEST_F(OverviewViewTest, EveryOpenButtonNavigatesToItsScreen)
{
    showFresh();
    const QList<std::pair<NorvModuleID, NorvDestination>> rows = {
        {NorvModuleID::smartCleaner, NorvDestination::smartCleaner},
        {NorvModuleID::systemMonitor, NorvDestination::systemMonitor},
        {NorvModuleID::deviceControl, NorvDestination::deviceControl},
        {NorvModuleID::dynamicIsland, NorvDestination::dynamicIsland},
    };
    QList<NorvDestination> expected;
    // Each module row's open button navigates to its own screen, and the monitor card has a button
    // of its own.
    for (const auto &[id, destination] : rows) {
        QPushButton *open = view->openButton(id);
        ASSERT_NE(open, nullptr);
        EXPECT_TRUE(open->isVisible());
        EXPECT_EQ(open->text(), text("overview.open"));
        open->click();
        expected << destination;
    }
    EXPECT_EQ(view->openMonitorButton()->text(), text("overview.openMonitor"));
    view->openMonitorButton()->click();
    expected << NorvDestination::systemMonitor;
    EXPECT_EQ(navigated, expected);

    // The router discards the page from inside the click.
    for (const bool reclaimCard : {false, true}) {
        showFresh();
        discardOnNavigate = true;
        navigated.clear();
        if (reclaimCard)
            view->openMonitorButton()->click();
        else
            view->openButton(NorvModuleID::deviceControl)->click();
        settle();
        EXPECT_EQ(view, nullptr);
        EXPECT_EQ(navigated, QList<NorvDestination>{reclaimCard ? NorvDestination::systemMonitor
                                                                : NorvDestination::deviceControl});
        discardOnNavigate = false;
    }
}

} // namespace
} // namespace norv
