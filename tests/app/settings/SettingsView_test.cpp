/*
 * Drives SettingsView as a user would, through its named child widgets, and checks that each
 * control writes AppConfiguration or the shortcut manager and calls the matching callback. The
 * fixture builds an in-memory preferences store, the configuration objects over it and a recording
 * hot-key backend. services() hands the view callbacks that append to the fixture's lists, so
 * tests can assert on which calls happened. Asynchronous effects are awaited by polling the event
 * loop: the machine summary read on the thread pool, the autostart entry and the language rebuild
 * in MainWindow.
 */
#include "core/base/NorvPaths.h"
#include "core/common/L10n.h"
#include "core/common/NavigationState.h"
#include "core/settings/AppConfiguration.h"
#include "core/settings/DynamicIslandConfiguration.h"
#include "core/settings/PreferencesStore.h"
#include "core/shortcuts/GlobalShortcutManager.h"
#include "platform/linux/common/LoginItemService.h"
#include "support/TestSupport.h"
#include "ui/settings/SettingsView.h"
#include "ui/shell/MainWindow.h"
#include "ui/shortcuts/ShortcutsSettingsSection.h"
#include "unit/shortcuts/RecordingHotKeyBackend.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <memory>

using namespace norv;

namespace {

const QLocale kEnglish(QStringLiteral("en_US"));
const QLocale kRussian(QStringLiteral("ru_RU"));

struct SettingsFixture : ::testing::Test
{
    // The screen reads the machine summary on the thread pool through services(), which point
    // into this fixture: a read still running after the test must not outlive it.
    ~SettingsFixture() override { QThreadPool::globalInstance()->waitForDone(); }

    // Members are initialized in declaration order, so store must come before island, config and
    // shortcuts, which all take *store.
    std::unique_ptr<PreferencesStore> store = PreferencesStore::inMemory();
    DynamicIslandConfiguration island{*store};
    // config reaches the island settings through this accessor rather than owning them.
    AppConfiguration config{*store, [this]() -> DynamicIslandConfiguration & { return island; }};
    test::RecordingHotKeyBackend backend;
    GlobalShortcutManager shortcuts{*store, backend};
    // These lists record the view's calls through services(), so a test can check both that a
    // callback fired and that unrelated controls fired none.
    QList<double> samplerIntervals;
    QStringList panelCalls;
    QStringList helpOpened;
    int summaryReads = 0;

    SettingsView::Services services()
    {
        SettingsView::Services s;
        s.config = &config;
        s.shortcuts = &shortcuts;
        // Login item changes go to the real LoginItemService, so toggling the box writes or
        // removes an actual autostart file.
        s.applyLoginItem = [](bool on) { LoginItemService::apply(on); };
        s.setSamplerInterval = [this](double seconds) { samplerIntervals << seconds; };
        s.showSidePanel = [this] { panelCalls << "show"; };
        s.hideSidePanel = [this] { panelCalls << "hide"; };
        s.repositionSidePanel = [this] { panelCalls << "reposition"; };
        s.permissionRows = [] {
            return QList<SettingsView::PermissionRow>{
                {"accessibility", "permissions.kind.accessibility.title",
                 "permissions.kind.accessibility.purpose"},
                {"notifications", "permissions.kind.notifications.title",
                 "permissions.kind.notifications.purpose"}};
        };
        s.openPermissionHelp = [this](const QString &id) { helpOpened << id; };
        // Counts every read, so a test can tell a fresh read from a reused summary.
        s.machineSummary = [this] {
            ++summaryReads;
            MachineSummary summary;
            summary.osVersionString = QStringLiteral("Debian GNU/Linux 12");
            summary.architecture = QStringLiteral("x86_64");
            return summary;
        };
        return s;
    }

    // Looks a widget up by object name anywhere below view and reports the name when none is
    // found.
    template <typename T> T *find(QWidget &view, const QString &name)
    {
        T *widget = view.findChild<T *>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }
};

} // namespace

TEST_F(SettingsFixture, SectionsAppearInOrderWithTheirHeaders)
{
    SettingsView view(services(), kEnglish);
    QStringList titles;
    // The expected list checks the section order, on the assumption that findChildren yields the
    // boxes in the order the sections are built.
    for (QGroupBox *box : view.findChildren<QGroupBox *>())
        titles << box->title();
    EXPECT_EQ(titles, (QStringList{L10n::tr("settings.general", kEnglish),
                                   L10n::tr("settings.modules", kEnglish),
                                   L10n::tr("settings.monitor", kEnglish),
                                   L10n::tr("settings.shortcuts", kEnglish),
                                   L10n::tr("settings.permissions", kEnglish),
                                   L10n::tr("settings.about", kEnglish)}));
    auto *language = find<QComboBox>(view, "settingsLanguage");
    // Languages are listed in their own names, Russian first, even on an English screen.
    EXPECT_EQ(language->itemText(0), "Русский");
    EXPECT_EQ(language->itemText(1), "English");
    EXPECT_EQ(find<QLabel>(view, "settingsVersion")->text(), QStringLiteral("Norv " NORV_VERSION));
    EXPECT_EQ(find<QLabel>(view, "settingsMovedHint")->text(),
              L10n::tr("settings.island.movedHint", kEnglish));
}

TEST_F(SettingsFixture, EveryToggleWritesItsSetting)
{
    SettingsView view(services(), kEnglish);
    struct Case
    {
        const char *name;
        std::function<bool()> read;
    };
    const Case cases[] = {
        {"settingsBackground", [this] { return config.runInBackground(); }},
        {"settings.menubar.cpu", [this] { return config.trayShowsCPU(); }},
        {"settings.menubar.ram", [this] { return config.trayShowsRAM(); }},
        {"settings.menubar.disk", [this] { return config.trayShowsDisk(); }},
        {"settings.menubar.temp", [this] { return config.trayShowsTemperature(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each box is clicked twice. The first click must write the flipped value, the second must
        // restore the start, and the box must match config every time.
        auto *box = find<QCheckBox>(view, c.name);
        EXPECT_EQ(box->isChecked(), c.read());
        box->click();
        EXPECT_EQ(box->isChecked(), c.read());
        box->click();
        EXPECT_EQ(box->isChecked(), c.read());
    }
    for (NorvModuleID module : kAllModules) {
        // Module boxes are named after the module id, one per entry in kAllModules.
        auto *box = find<QCheckBox>(view, "settingsModule." + toString(module));
        EXPECT_EQ(box->isChecked(), config.isModuleEnabled(module));
        box->click();
        EXPECT_EQ(box->isChecked(), config.isModuleEnabled(module));
    }

    auto *theme = find<QComboBox>(view, "settingsTheme");
    EXPECT_EQ(theme->currentData().toString(), "dark");
    theme->setCurrentIndex(theme->findData("light"));
    EXPECT_EQ(config.theme(), AppTheme::light);
    auto *closing = find<QComboBox>(view, "settingsCloseWindow");
    closing->setCurrentIndex(closing->findData("quit"));
    EXPECT_EQ(config.closeWindowBehavior(), CloseWindowBehavior::quit);
    // None of these controls touches the side panel or the sampler, so their callbacks must stay
    // uncalled.
    EXPECT_TRUE(panelCalls.isEmpty());
    EXPECT_TRUE(samplerIntervals.isEmpty());
}

TEST_F(SettingsFixture, IntervalStepperStaysWithinOneToTenAndSetsTheSamplerEachTime)
{
    // At 2.7 the label shows 2, so the value is truncated, not rounded. intervalLabel(9.99) giving
    // 9 checks the same rule.
    config.setMonitorUpdateInterval(2.7);
    SettingsView view(services(), kEnglish);
    auto *stepper = find<QSpinBox>(view, "settingsInterval");
    auto *label = find<QLabel>(view, "settingsIntervalLabel");
    EXPECT_EQ(label->text(), "Interval: 2 s");
    EXPECT_EQ(stepper->minimum(), 1);
    EXPECT_EQ(stepper->maximum(), 10);

    stepper->setValue(10);
    stepper->setValue(1);
    // At the minimum of 1, stepDown changes nothing and emits no change, so only the 10 and the 1
    // reach the sampler. Stepping up afterwards sends 2.
    stepper->stepDown();
    EXPECT_EQ(samplerIntervals, (QList<double>{10, 1}));
    EXPECT_EQ(config.monitorUpdateInterval(), 1.0);
    EXPECT_EQ(label->text(), "Interval: 1 s");
    stepper->stepUp();
    EXPECT_EQ(samplerIntervals.last(), 2.0);

    EXPECT_EQ(SettingsView::intervalLabel(9.99, kRussian), "Интервал: 9 с");
    EXPECT_EQ(SettingsView::intervalLabel(2, kEnglish), "Interval: 2 s");
}

TEST_F(SettingsFixture, SidePanelSwitchAndEdgeActAtOnce)
{
    SettingsView view(services(), kEnglish);
    auto *panel = find<QCheckBox>(view, "settingsSidePanel");
    // The side panel starts off, so the first click must enable it and call show at once, and the
    // second must call hide.
    panel->click();
    EXPECT_TRUE(config.monitorSidebarEnabled());
    panel->click();
    EXPECT_FALSE(config.monitorSidebarEnabled());
    auto *edge = find<QComboBox>(view, "settingsSidePanelEdge");
    EXPECT_EQ(edge->currentData().toString(), "right");
    // Changing the edge repositions the panel instead of showing or hiding it, which gives the
    // third recorded call.
    edge->setCurrentIndex(edge->findData("left"));
    EXPECT_EQ(config.monitorSidebarEdge(), MonitorSidebarEdge::left);
    EXPECT_EQ(panelCalls, (QStringList{"show", "hide", "reposition"}));
}

TEST_F(SettingsFixture, LaunchAtLoginCreatesAndRemovesTheAutostartEntry)
{
    const QString entry = paths::autostartDir() + "/org.norv.app.desktop";
    // Removing a leftover entry first means the waits below see only what these clicks do.
    QFile::remove(entry);
    SettingsView view(services(), kEnglish);
    auto *login = find<QCheckBox>(view, "settingsLaunchAtLogin");
    login->click();
    EXPECT_TRUE(config.launchAtLogin());
    // The entry need not exist right after the click, so the test pumps events until it appears,
    // and later until it is gone.
    ASSERT_TRUE(test::processEventsUntil([&] { return QFile::exists(entry); }));
    login->click();
    EXPECT_FALSE(config.launchAtLogin());
    ASSERT_TRUE(test::processEventsUntil([&] { return !QFile::exists(entry); }));
}

TEST_F(SettingsFixture, PermissionTitlesFollowTheLocaleAndTheButtonOpensHelp)
{
    struct Case
    {
        QLocale locale;
        const char *title;
        const char *purposeStart;
        const char *group;
    };
    // Titles, purpose and group caption come from the L10n keys in permissionRows, so each locale
    // must show its own strings. The purpose is matched by prefix across every label.
    for (const Case &c :
         {Case{kEnglish, "Virtual input device", "Lets the input lock", "Permissions"},
          Case{kRussian, "Виртуальное устройство ввода", "Нужно блокировке ввода", "Разрешения"}}) {
        SettingsView view(services(), c.locale);
        EXPECT_EQ(find<QLabel>(view, "settingsPermissionTitle.accessibility")->text(), c.title);
        bool purposeShown = false;
        for (QLabel *label : view.findChildren<QLabel *>())
            purposeShown =
                purposeShown || label->text().startsWith(QString::fromUtf8(c.purposeStart));
        EXPECT_TRUE(purposeShown);
        EXPECT_EQ(find<QGroupBox>(view, "settingsPermissions")->title(),
                  QString::fromUtf8(c.group));
    }
    SettingsView view(services(), kEnglish);
    // Help buttons are named by row id, and a click passes that id to openPermissionHelp.
    auto *help = find<QPushButton>(view, "settingsPermissionHelp.notifications");
    EXPECT_EQ(help->text(), "…");
    help->click();
    EXPECT_EQ(helpOpened, QStringList{"notifications"});
}

TEST_F(SettingsFixture, MachineSummaryIsReadAgainOnEveryShow)
{
    SettingsView view(services(), kEnglish);
    // The signal is counted to know when each background read has reached the labels.
    QSignalSpy refreshed(&view, &SettingsView::summaryRefreshed);
    view.show();
    ASSERT_TRUE(test::processEventsUntil([&] { return refreshed.count() == 1; }));
    EXPECT_EQ(find<QLabel>(view, "settingsOsVersion")->text(), "Debian GNU/Linux 12");
    EXPECT_EQ(find<QLabel>(view, "settingsArchitecture")->text(), "x86_64");
    // Hiding and showing again must start a second read rather than reuse the first result, which
    // summaryReads confirms.
    view.hide();
    view.show();
    ASSERT_TRUE(test::processEventsUntil([&] { return refreshed.count() == 2; }));
    EXPECT_EQ(summaryReads, 2);
}

TEST_F(SettingsFixture, ShortcutRecordingFromTheScreenChangesTheBinding)
{
    SettingsView view(services(), kEnglish);
    // Clicking Change puts the section into recording, so the next key press is taken as the new
    // binding.
    view.findChild<QPushButton *>("shortcutChange.openSystemMonitor")->click();
    // This combination is already bound to toggleApp, so the section shows a conflict message
    // naming that action.
    QTest::keyClick(&view, Qt::Key_N, Qt::MetaModifier | Qt::AltModifier);
    EXPECT_EQ(view.shortcutsSection()->errorMessage(),
              L10n::format(L10n::tr("shortcut.conflict", kEnglish),
                           {L10n::tr("shortcut.toggleApp", kEnglish)}));
    // A free combination is accepted. The binding is stored and registered, and the backend
    // handles a press with the recorded code and modifiers.
    QTest::keyClick(&view, Qt::Key_Y, Qt::MetaModifier | Qt::ShiftModifier);
    EXPECT_EQ(shortcuts.binding(ShortcutAction::openSystemMonitor).keyCode, 16u);
    EXPECT_TRUE(shortcuts.isRegistered(ShortcutAction::openSystemMonitor));
    EXPECT_TRUE(backend.press(16, 0x300));
}

TEST_F(SettingsFixture, ChoosingEnglishRebuildsTheScreenInEnglish)
{
    NavigationState navigation;
    navigation.setSelection(NorvDestination::settings);
    // The factory builds a fresh SettingsView for the settings destination only, in the locale
    // MainWindow passes, so the window can rebuild the screen after a language change.
    ScreenFactory factory = [this](NorvDestination destination,
                                   const std::function<void(NorvDestination)> &,
                                   const QLocale &locale, QWidget *parent) -> QWidget * {
        if (destination != NorvDestination::settings)
            return nullptr;
        return new SettingsView(services(), locale, parent);
    };
    MainWindow window(config, navigation, factory);
    window.show();
    auto general = [&] {
        auto *box = window.findChild<QGroupBox *>("settingsGeneral");
        return box ? box->title() : QString();
    };
    // The configuration starts in Russian, so the first build shows the Russian section title.
    EXPECT_EQ(general(), L10n::tr("settings.general", kRussian));

    auto *language = window.findChild<QComboBox *>("settingsLanguage");
    // Choosing English must save the language and make MainWindow rebuild the screen. The wait
    // polls the General title because the rebuild does not happen inside this call.
    language->setCurrentIndex(language->findData("en"));
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return general() == L10n::tr("settings.general", kEnglish); }));
    EXPECT_EQ(config.language(), AppLanguage::en);
    // The combo is looked up again because the rebuilt screen holds a new one, which must now show
    // English as selected.
    EXPECT_EQ(window.findChild<QComboBox *>("settingsLanguage")->currentData().toString(), "en");
}
