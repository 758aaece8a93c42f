/*
 * Checks that each module's on, off and busy state reads the same everywhere in the real
 * AppServices composition: the configuration, the module-state table, the overview and settings
 * screens, the diagnostics cards and the text report. The fixture builds AppServices from an
 * AppPlatformEdge whose machine-facing factories return fakes, points NORV_CONFIG_HOME at a
 * temporary folder, and builds the three screens once. Each test changes a state through one of
 * several Way entries, calls settle() to let queued work run, then reads every place. Teardown
 * drops the screens, waits for the global thread pool, drops the services and restores the
 * environment variable.
 */
#include "app/AppScreens.h"
#include "app/AppServices.h"
#include "core/common/L10n.h"
#include "core/diagnostics/DiagnosticsReport.h"
#include "core/island/IslandScreen.h"
#include "core/island/IslandWindowBackend.h"
#include "support/TestSupport.h"
#include "ui/diagnostics/DiagnosticsView.h"
#include "ui/overview/OverviewView.h"
#include "ui/settings/SettingsView.h"
#include "unit/devicecontrol/DeviceControlFakes.h"
#include "unit/shortcuts/RecordingHotKeyBackend.h"

#include <QCheckBox>
#include <QLabel>
#include <QTemporaryDir>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace norv;

namespace {

// The screens are built with this locale and every expected string is translated with it, so shown
// and expected text are in the same language.
const QLocale kEnglish(QStringLiteral("en_US"));

/** The island's window as far as the controller asks: shown or hidden, nothing drawn. */
class QuietIslandWindow : public IslandWindowBackend
{
public:
    void setFrame(const QRect &, qreal) override {}
    void setInputRegion(const QList<QRect> &) override {}
    void setBoundingRegion(const QList<QRect> &) override {}
    void raise() override {}
    void show() override {}
    void hide() override {}
    // Reporting a compositor puts the controller on its composited path for the whole fixture.
    bool compositorPresent() const override { return true; }
};

// The island's only screen: a 1440 × 900 built-in primary output whose top 27 points are left out
// of the available and visible areas. Its name, "eDP-1", is the one the island-started log message
// is expected to carry.
IslandScreen laptopScreen()
{
    IslandScreen s;
    s.description.name = QStringLiteral("eDP-1");
    s.description.outputName = QStringLiteral("eDP-1");
    s.description.primary = true;
    s.description.builtIn = true;
    s.description.geometry = QRect(0, 0, 1440, 900);
    s.description.availableGeometry = QRect(0, 27, 1440, 873);
    s.frame = QRectF(0, 0, 1440, 900);
    s.visibleFrame = QRectF(0, 27, 1440, 873);
    return s;
}

/**
 * Norv's services as the app composes them, with fakes only where they meet the machine: no
 * input device is taken, no hot key reaches the desktop, no window-system hint is written, the
 * fans are a fixture tree without fans, and the settings live in a fresh folder.
 */
class ModuleStatesTable : public ::testing::Test
{
public:
    // The old value is captured in the initialiser list so the destructor can put it back after
    // the temporary folder has been used.
    ModuleStatesTable()
        : previousConfigHome(qgetenv("NORV_CONFIG_HOME"))
    {
        // Set before AppServices is built, so the services read and write their settings inside
        // the temporary folder.
        qputenv("NORV_CONFIG_HOME", configHome.path().toUtf8());
        AppPlatformEdge edge;
        edge.permissions = [](AppServices &) {
            return std::make_unique<devicetest::FakePermissions>();
        };
        edge.inputDevices = [] { return std::make_shared<devicetest::FakeTapFactory>(); };
        edge.hwmonRoot =
            qEnvironmentVariable("NORV_TEST_DATA") + QStringLiteral("/monitor/hwmon-none");
        // The island sees only laptopScreen, because followQtScreens is off, and it gets no
        // pointer position. Its diagnostics go to the services' own sink, which is where the last
        // test looks for the start and stop messages.
        edge.island = [](AppServices &all) {
            DynamicIslandController::Collaborators island;
            island.screens = [] { return QList<IslandScreen>{laptopScreen()}; };
            island.backendFactory = [](QWidget &) { return std::make_unique<QuietIslandWindow>(); };
            island.pointer = [] { return std::optional<QPointF>(); };
            island.followQtScreens = false;
            island.diagnostics = &all.diagnostics;
            return island;
        };
        // The services own the backend; hotKeys only keeps a raw pointer for press(), so it is
        // usable only after this factory has run and while services lives.
        edge.hotKeys = [this](DiagnosticsSink &) {
            auto made = std::make_unique<test::RecordingHotKeyBackend>();
            hotKeys = made.get();
            return made;
        };
        edge.sidePanel = [] {
            MonitorSidebarController::Options options;
            // The same visible area as laptopScreen, so the side panel and the island agree on the
            // screen.
            options.visibleFrame = [] { return std::optional<QRect>(QRect(0, 27, 1440, 873)); };
            return options;
        };
        services = std::make_unique<AppServices>(std::move(edge));
        // Called here for its effect, with the result discarded, so this setup happens before any
        // screen is made or hot key pressed.
        services->background();

        const ScreenFactory screens = appScreenFactory(*services);
        // Each screen gets a navigation callback that ignores requests and no parent. It is
        // resized and shown so that layout and visibility apply, and its ownership goes to a
        // unique_ptr.
        const auto make = [&](NorvDestination destination) {
            QWidget *screen = screens(
                destination, [](NorvDestination) {}, kEnglish, nullptr);
            screen->resize(900, 900);
            screen->show();
            return std::unique_ptr<QWidget>(screen);
        };
        overviewScreen = make(NorvDestination::overview);
        settingsScreen = make(NorvDestination::settings);
        diagnosticsScreen = make(NorvDestination::diagnostics);
        // Lets the refreshes queued while the three screens were built land before a test reads
        // anything.
        settle();
    }

    // The screens go before the services they were built from. The thread pool is drained before
    // the services go, so no pooled task outlives them. The environment variable is restored last.
    ~ModuleStatesTable() override
    {
        overviewScreen.reset();
        settingsScreen.reset();
        diagnosticsScreen.reset();
        QThreadPool::globalInstance()->waitForDone();
        services.reset();
        qputenv("NORV_CONFIG_HOME", previousConfigHome);
    }

    /** Runs the queued refreshes and the island's follow-up task. */
    void settle()
    {
        // A fixed six rounds, not an "until empty" loop. One round would miss work that is posted
        // by work run in that same round.
        for (int i = 0; i < 6; ++i)
            QCoreApplication::processEvents();
    }

    // Relies on the overview destination producing an OverviewView.
    OverviewView &overview() { return *static_cast<OverviewView *>(overviewScreen.get()); }
    QCheckBox *settingsBox(const QString &name)
    {
        // Boxes are found by object name. EXPECT rather than ASSERT records the miss and still
        // returns null.
        auto *box = settingsScreen->findChild<QCheckBox *>(name);
        EXPECT_NE(box, nullptr) << name.toStdString();
        return box;
    }
    QCheckBox *settingsModule(NorvModuleID id)
    {
        // The object name is "settingsModule." followed by toString(id).
        return settingsBox(QStringLiteral("settingsModule.") + toString(id));
    }
    /** The diagnostics card of the monitor (0) or the island (1). */
    QString diagnosticsCard(int index)
    {
        QStringList values;
        // Collects, in findChildren order, every label whose text is the translated active or
        // inactive status. The index therefore depends on the cards' child order. values.value()
        // yields an empty string when the index is out of range, so a missing card fails the
        // comparison.
        for (QLabel *label : diagnosticsScreen->findChildren<QLabel *>()) {
            const QString text = label->text();
            if (text == L10n::tr(QStringLiteral("status.active"), kEnglish) ||
                text == L10n::tr(QStringLiteral("status.inactive"), kEnglish))
                values << text;
        }
        return values.value(index);
    }
    QString reportLine(NorvModuleID id)
    {
        // The report is rebuilt from moduleStates and config on every call, so it reflects the
        // state at the moment of the check.
        const DiagnosticsReport report =
            DiagnosticsReport::state(services->moduleStates, services->config, kEnglish);
        for (const DiagnosticsReport::Line &line : report.modules) {
            // Lines are matched by the module's translated title. When nothing matches, an empty
            // string comes back and the caller's startsWith or endsWith check fails.
            if (line.name == L10n::tr(localizationKey(id), kEnglish))
                return line.value;
        }
        return {};
    }
    void press(ShortcutAction action)
    {
        // Presses exactly the key and modifiers currently bound to the action. The test fails if
        // the recording backend returns false.
        const ShortcutBinding binding = services->background().shortcuts.binding(action);
        ASSERT_TRUE(hotKeys->press(binding.keyCode, binding.modifiers))
            << toString(action).toStdString();
    }
    QString active(bool on)
    {
        return L10n::tr(on ? QStringLiteral("status.active") : QStringLiteral("status.inactive"),
                        kEnglish);
    }

    const QByteArray previousConfigHome;
    QTemporaryDir configHome;
    test::RecordingHotKeyBackend *hotKeys = nullptr;
    std::unique_ptr<AppServices> services;
    std::unique_ptr<QWidget> overviewScreen;
    std::unique_ptr<QWidget> settingsScreen;
    std::unique_ptr<QWidget> diagnosticsScreen;
};

/** One way of changing a state, and the name the failure message shows. */
struct Way
{
    // The label SCOPED_TRACE shows when a check fails.
    const char *name;
    // Must leave the state at `on` whatever it was before. Ways that toggle therefore check the
    // current value first.
    std::function<void(ModuleStatesTable &, bool on)> apply;
};

/** Sets a check box the way a click does: only when it shows the other value. */
void clickTo(QCheckBox *box, bool on)
{
    ASSERT_NE(box, nullptr);
    // A click flips the box, so clicking when it already shows `on` would undo the request.
    if (box->isChecked() != on)
        box->click();
}

} // namespace

// Adds checkIsland, which reads every place that shows the island's state.
class ModuleStatesTableTest : public ModuleStatesTable
{
public:
    // Every way of switching the island, and every place that shows whether it is on and up.
    void checkIsland(bool on)
    {
        EXPECT_EQ(services->config.dynamicIslandEnabled(), on);
        EXPECT_EQ(services->island.isRunning(), on);
        EXPECT_EQ(overview().moduleSwitch(NorvModuleID::dynamicIsland)->isChecked(), on);
        EXPECT_EQ(overview().moduleStatus(NorvModuleID::dynamicIsland), active(on));
        EXPECT_EQ(settingsModule(NorvModuleID::dynamicIsland)->isChecked(), on);
        // Card 1 is the island's card in the diagnostics screen.
        EXPECT_EQ(diagnosticsCard(1), active(on));
        EXPECT_TRUE(reportLine(NorvModuleID::dynamicIsland).endsWith(active(on)));
    }
};

TEST_F(ModuleStatesTableTest, EveryWayOfSwitchingTheIslandShowsTheSameStateEverywhere)
{
    const Way ways[] = {
        {"overview switch",
         [](ModuleStatesTable &t, bool on) {
             clickTo(t.overview().moduleSwitch(NorvModuleID::dynamicIsland), on);
         }},
        {"settings module box",
         [](ModuleStatesTable &t, bool on) {
             clickTo(t.settingsModule(NorvModuleID::dynamicIsland), on);
         }},
        {"shortcut",
         [](ModuleStatesTable &t, bool on) {
             // The shortcut toggles, so it is pressed only when the state differs from the target.
             if (t.services->moduleStates.isEnabled(NorvModuleID::dynamicIsland) != on)
                 t.press(ShortcutAction::toggleDynamicIsland);
         }},
        {"island settings without live apply",
         [](ModuleStatesTable &t, bool on) {
             // The island screen's switch with live apply off: the draft, then Apply.
             t.services->islandConfig.setLiveApplyEnabled(false);
             // With live apply off, this only changes the draft. The next two calls apply it and
             // make the island follow.
             t.services->islandConfig.setDynamicIslandEnabled(on);
             t.services->islandConfig.applyPendingChanges();
             t.services->island.applySettingsChange();
             // Live apply is turned back on so the ways that run afterwards see the default
             // behaviour.
             t.services->islandConfig.setLiveApplyEnabled(true);
         }},
    };
    // The settings folder is fresh, so the island starts off.
    checkIsland(false);
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        // On, then off: every way starts from off and leaves the island off for the next one.
        for (const bool on : {true, false}) {
            SCOPED_TRACE(on ? "on" : "off");
            way.apply(*this, on);
            settle();
            checkIsland(on);
        }
    }
}

TEST_F(ModuleStatesTableTest, TheOverviewAndSettingsSwitchesOfEveryOtherModuleAgree)
{
    for (NorvModuleID id :
         {NorvModuleID::smartCleaner, NorvModuleID::systemMonitor, NorvModuleID::deviceControl}) {
        const Way ways[] = {
            {"overview switch",
             [id](ModuleStatesTable &t, bool on) { clickTo(t.overview().moduleSwitch(id), on); }},
            {"settings module box",
             [id](ModuleStatesTable &t, bool on) { clickTo(t.settingsModule(id), on); }},
        };
        for (const Way &way : ways) {
            // Off, then on: the first way leaves the module enabled, so every later way has to
            // move it in both directions.
            for (const bool on : {false, true}) {
                SCOPED_TRACE(testing::Message() << toString(id).toStdString() << " by " << way.name
                                                << (on ? " on" : " off"));
                way.apply(*this, on);
                settle();
                EXPECT_EQ(services->moduleStates.isEnabled(id), on);
                EXPECT_EQ(services->config.isModuleEnabled(id), on);
                EXPECT_EQ(overview().moduleSwitch(id)->isChecked(), on);
                EXPECT_EQ(settingsModule(id)->isChecked(), on);
                // Report lines for these modules begin with the translated on or off word.
                EXPECT_TRUE(reportLine(id).startsWith(L10n::tr(
                    on ? QStringLiteral("diag.report.on") : QStringLiteral("diag.report.off"),
                    kEnglish)));
            }
        }
    }
    // Diagnostics has a settings box and no overview row.
    clickTo(settingsModule(NorvModuleID::diagnostics), false);
    settle();
    EXPECT_FALSE(services->moduleStates.isEnabled(NorvModuleID::diagnostics));
    // A module without an overview row makes moduleSwitch return nullptr.
    EXPECT_EQ(overview().moduleSwitch(NorvModuleID::diagnostics), nullptr);
}

TEST_F(ModuleStatesTableTest, BusyStatesReachTheOverviewDiagnosticsAndTheReport)
{
    struct Busy
    {
        const char *name;
        NorvModuleID id;
        std::function<void(ModuleStatesTable &, bool on)> apply;
        // The index of the diagnostics card to check. A negative value means the module has no
        // card.
        int diagnosticsCard;
    };
    const Busy rows[] = {
        {"sampling", NorvModuleID::systemMonitor,
         [](ModuleStatesTable &t, bool on) {
             // Sampling is what the systemMonitor's busy state follows, not whether the module is
             // enabled.
             if (on)
                 t.services->monitor.start();
             else
                 t.services->monitor.stop();
         },
         0},
        {"keyboard lock", NorvModuleID::deviceControl,
         [](ModuleStatesTable &t, bool on) {
             // unlockAll is the way back; it does not call setKeyboardLock(false).
             if (on)
                 t.services->inputLock.setKeyboardLock(true);
             else
                 t.services->inputLock.unlockAll();
         },
         -1},
    };
    for (const Busy &row : rows) {
        for (const bool on : {true, false}) {
            SCOPED_TRACE(testing::Message() << row.name << (on ? " on" : " off"));
            row.apply(*this, on);
            settle();
            // isActive is the busy state. It is separate from isEnabled, which the other tests
            // check.
            EXPECT_EQ(services->moduleStates.isActive(row.id), on);
            EXPECT_EQ(overview().moduleStatus(row.id), active(on));
            if (row.diagnosticsCard >= 0) {
                EXPECT_EQ(diagnosticsCard(row.diagnosticsCard), active(on));
            }
            EXPECT_TRUE(reportLine(row.id).endsWith(active(on)));
        }
    }
}

TEST_F(ModuleStatesTableTest, TheSidePanelShortcutAndTheSettingsBoxMoveOneSetting)
{
    QCheckBox *box = settingsBox(QStringLiteral("settingsSidePanel"));
    MonitorSidebarController &panel = services->background().sidebar;
    const Way ways[] = {
        {"settings box", [box](ModuleStatesTable &, bool on) { clickTo(box, on); }},
        {"shortcut",
         [](ModuleStatesTable &t, bool on) {
             // The shortcut toggles the sidebar setting, so it is pressed only when the setting
             // differs.
             if (t.services->config.monitorSidebarEnabled() != on)
                 t.press(ShortcutAction::toggleMonitorSidebar);
         }},
    };
    for (const Way &way : ways) {
        for (const bool on : {true, false}) {
            SCOPED_TRACE(testing::Message() << way.name << (on ? " on" : " off"));
            way.apply(*this, on);
            settle();
            EXPECT_EQ(services->config.monitorSidebarEnabled(), on);
            // The panel's visibility must follow the setting, whichever way changed it.
            EXPECT_EQ(panel.isVisible(), on);
            EXPECT_EQ(box->isChecked(), on);
        }
    }
}

TEST_F(ModuleStatesTableTest, EveryModuleSwitchSaysWhatItSwitches)
{
    for (NorvModuleID id : kAllModules) {
        SCOPED_TRACE(toString(id).toStdString());
        const QString title = L10n::tr(localizationKey(id), kEnglish);
        QCheckBox *setting = settingsModule(id);
        // The settings box's visible text and its accessible name must both equal the module's
        // translated title.
        EXPECT_EQ(setting->text(), title);
        EXPECT_EQ(setting->accessibleName(), title);
        // Only modules with an overview row are checked there. The row's text only has to be
        // non-empty, while its accessible name must be the title.
        if (QCheckBox *row = overview().moduleSwitch(id)) {
            EXPECT_FALSE(row->text().isEmpty());
            EXPECT_EQ(row->accessibleName(), title);
        }
    }
}

TEST_F(ModuleStatesTableTest, TheIslandStartingAndStoppingIsInTheDiagnosticsLog)
{
    // Settling after enabling lets the island start before it is stopped, so both events are
    // logged.
    services->moduleStates.setEnabled(NorvModuleID::dynamicIsland, true);
    settle();
    services->moduleStates.setEnabled(NorvModuleID::dynamicIsland, false);
    // Polls until the sink holds at least two entries, since the island may log them on later
    // event loop turns.
    ASSERT_TRUE(
        test::processEventsUntil([&] { return services->diagnostics.entries().size() >= 2; }));
    QStringList messages;
    for (const DiagnosticsEntry &entry : services->diagnostics.entries())
        messages << entry.message;
    // Newest first, in the application's language.
    const QLocale language = services->appLocale();
    EXPECT_EQ(messages.value(0), L10n::tr(QStringLiteral("diag.event.islandStopped"), language));
    // The start message has the output name, "eDP-1" from laptopScreen, substituted into the
    // translated template.
    EXPECT_EQ(messages.value(1),
              L10n::format(L10n::tr(QStringLiteral("diag.event.islandStarted"), language),
                           {QStringLiteral("eDP-1")}, language));
}
