/*
 * Tests the island settings screen against fake services: an in-memory store behind both the
 * island and app configurations, a controller that records apply calls and running state, and
 * fixed provider statuses, calendar lists, screens and a colour picker. Sliders are checked for
 * range, step, grid position and the text shown, including values outside the range. Switches, the
 * stepper, the display and screen pickers, and the colour buttons are checked to write the draft.
 * Other tests cover staged versus live apply, the enable switch, the reset button, how sources
 * marked unsupported are shown, and wheel input. The screen is also built with only the island
 * configuration, to check that it still works.
 */
#include "core/common/L10n.h"
#include "core/settings/AppConfiguration.h"
#include "core/settings/DynamicIslandConfiguration.h"
#include "core/settings/PreferencesStore.h"
#include "support/TestSupport.h"
#include "ui/islandsettings/DynamicIslandSettingsView.h"
#include "ui/islandsettings/IslandSettingSlider.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace norv {
namespace {

using test::processEventsUntil;
using Snapshot = DynamicIslandSettingsSnapshot;

const QLocale kEnglish(QStringLiteral("en_US"));

// Looks up the English text for a localization key, so expectations follow the translation table
// rather than hard-coded wording.
QString text(const char *key)
{
    return L10n::tr(QString::fromLatin1(key), kEnglish);
}

/** Records what the screen asks of the island controller; it runs while the applied flag is on
 *  once told to follow, and tells its watchers when that changes. */
struct FakeController
{
    explicit FakeController(DynamicIslandConfiguration &configuration)
        : configuration(configuration)
    {}

    // Keeps a copy of the applied snapshot as it is at each call, so tests can check what the
    // controller saw. The running state then follows the applied enabled flag.
    void applySettingsChange()
    {
        ++applyCalls;
        appliedAtCall.push_back(configuration.appliedSnapshot());
        setRunning(configuration.appliedSnapshot().dynamicIslandEnabled);
    }
    void setRunning(bool value)
    {
        // Watchers are told only about real changes; setting the same value again stays silent.
        if (value == running)
            return;
        running = value;
        for (auto &[receiver, changed] : watchers) {
            // A watcher whose receiver has been destroyed has a null QPointer and is skipped, so
            // no callback runs into a deleted view.
            if (receiver)
                changed();
        }
    }

    DynamicIslandConfiguration &configuration;
    bool running = false;
    int applyCalls = 0;
    std::vector<Snapshot> appliedAtCall;
    // Pairs each receiver with its callback, so callbacks tied to a destroyed receiver are
    // skipped.
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> watchers;
};

class DynamicIslandSettingsViewTest : public ::testing::Test
{
protected:
    std::unique_ptr<DynamicIslandSettingsView> makeView()
    {
        DynamicIslandSettingsView::Services services;
        services.island = &island;
        services.appConfig = &config;
        services.providerStatuses = [this] { return statuses; };
        // Keeps the screen's callback, so a test can report new provider statuses by calling
        // statusesChanged itself.
        services.watchProviderStatuses = [this](QObject *, std::function<void()> changed) {
            statusesChanged = std::move(changed);
        };
        // The found list is copied when the view is made, while the added list and choose and
        // remove use the live fixture list. This lets the calendar test watch addedCalendars
        // change.
        services.calendars.found = [found = foundCalendars] { return found; };
        services.calendars.added = [this] { return addedCalendars; };
        services.calendars.choose = [this] { addedCalendars.append(chosenCalendar); };
        services.calendars.remove = [this](const QString &path) { addedCalendars.removeAll(path); };
        services.screens = screens;
        // The screen reads running state from the fake controller, and apply requests go to it, so
        // tests can count calls.
        services.isRunning = [this] { return controller.running; };
        services.applySettingsChange = [this] { controller.applySettingsChange(); };
        services.watchRunning = [this](QObject *receiver, std::function<void()> changed) {
            controller.watchers.emplace_back(receiver, std::move(changed));
        };
        // Records the colour offered to the picker and returns pickedColor; an empty optional acts
        // as a cancelled dialog.
        services.pickColor = [this](const QColor &initial, const QString &, QWidget *) {
            offeredColor = initial;
            return pickedColor;
        };
        auto view = std::make_unique<DynamicIslandSettingsView>(std::move(services), kEnglish);
        // The screen reads the running state on the first turn of the event loop, so this makes
        // the view ready before tests check it.
        QCoreApplication::processEvents();
        return view;
    }

    std::unique_ptr<PreferencesStore> store = PreferencesStore::inMemory();
    DynamicIslandConfiguration island{*store};
    // The app configuration reaches the island configuration through this lambda and shares the
    // same store.
    AppConfiguration config{*store, [this]() -> DynamicIslandConfiguration & { return island; }};
    FakeController controller{island};
    QList<SystemEventProviderStatus> statuses{
        {QStringLiteral("microphone"), true, std::nullopt},
        {QStringLiteral("camera"), true, std::nullopt},
        {QStringLiteral("audioDevice"), true, std::nullopt},
        {QStringLiteral("media"), true, std::nullopt},
        {QStringLiteral("notification"), true, QStringLiteral("Only Norv's own notifications")},
    };
    // One external screen and one built-in screen; the built-in flag decides which picker entry
    // gets the built-in suffix.
    QList<ScreenListEntry> screens{{41, QStringLiteral("DELL U2720Q"), false},
                                   {7, QStringLiteral("Color LCD"), true}};
    std::function<void()> statusesChanged;
    QStringList foundCalendars{
        QStringLiteral("/home/ada/.local/share/evolution/calendar/system/calendar.ics")};
    QStringList addedCalendars{QStringLiteral("/home/ada/work.ics")};
    QString chosenCalendar = QStringLiteral("/home/ada/club");
    // Empty by default, so a colour button acts as a cancelled pick until a test sets a colour.
    std::optional<QColor> pickedColor;
    QColor offeredColor;
};

struct SliderCase
{
    const char *key;
    // Member pointer into the snapshot, so the same check can read the draft and applied values of
    // any slider.
    double Snapshot::*field;
    double minimum;
    double maximum;
    double step;
    /** What the row shows for the default value. */
    QString shownAtDefault;
    /** A position to move to, the value it stores and the text then shown. */
    int position;
    // Equals minimum + position * step: for example 0 + 7 * 0.05 = 0.35 s for hover delay, 12 + 20
    // * 1 = 32 for radius, and 280 + 1 * 4 = 284 for expanded width.
    double stored;
    QString shownThen;
};

TEST_F(DynamicIslandSettingsViewTest, EverySliderHasItsRangeStepAndShownValue)
{
    const SliderCase cases[] = {
        {"island.hoverDelay", &Snapshot::hoverDelaySeconds, 0, 1.5, 0.05, "0.18 s", 7, 0.35,
         "0.35 s"},
        {"island.autoCollapse", &Snapshot::autoCollapseSeconds, 0, 30, 1,
         text("island.autoCollapse.off"), 15, 15, "15 s"},
        {"island.notificationDuration", &Snapshot::notificationDurationSeconds, 2, 15, 1, "4 s", 13,
         15, "15 s"},
        {"island.style.liquidGlass.tint", &Snapshot::liquidGlassTintOpacity, 0.06, 0.72, 0.01,
         "0.24", 66, 0.72, "0.72"},
        {"island.style.opacity", &Snapshot::backgroundOpacity, 0.15, 1.0, 0.01, "0.92", 0, 0.15,
         "0.15"},
        {"island.style.radius", &Snapshot::cornerRadius, 12, 32, 1, "20", 20, 32, "32"},
        {"island.style.expandedWidth", &Snapshot::expandedWidth, 280, 720, 4, "620", 1, 284, "284"},
        {"island.style.expandedHeight", &Snapshot::expandedHeight, 160, 360, 4, "292", 50, 360,
         "360"},
        {"island.style.animation", &Snapshot::animationDuration, 0.15, 0.8, 0.05, "0.32 s", 2, 0.25,
         "0.25 s"},
    };
    // Live apply is on by default here, so each slider move must reach both the draft and the
    // applied snapshot.
    auto view = makeView();
    for (const SliderCase &c : cases) {
        SCOPED_TRACE(c.key);
        IslandSettingSlider *row = view->slider(QString::fromLatin1(c.key));
        ASSERT_NE(row, nullptr);
        const IslandSettingSlider::Range range = row->range();
        EXPECT_DOUBLE_EQ(range.minimum, c.minimum);
        EXPECT_DOUBLE_EQ(range.step, c.step);
        EXPECT_NEAR(range.maximum(), c.maximum, 1e-9);
        EXPECT_EQ(row->slider()->minimum(), 0);
        // The slider works in whole steps from 0, so its maximum is the range divided by the step:
        // (1.5 - 0) / 0.05 = 30 for hover delay and (720 - 280) / 4 = 110 for expanded width.
        EXPECT_EQ(row->slider()->maximum(), std::lround((c.maximum - c.minimum) / c.step));
        EXPECT_EQ(row->valueLabel()->text(), c.shownAtDefault);

        row->slider()->setValue(c.position);
        EXPECT_DOUBLE_EQ(island.draftSnapshot().*c.field, c.stored);
        EXPECT_DOUBLE_EQ(island.appliedSnapshot().*c.field, c.stored) << "live apply is on";
        EXPECT_EQ(row->valueLabel()->text(), c.shownThen);
    }
}

TEST_F(DynamicIslandSettingsViewTest, ShownValuesGuardEveryStoredValue)
{
    // Zero, negative and NaN durations all show the off text rather than a number of seconds.
    EXPECT_EQ(DynamicIslandSettingsView::autoCollapseText(0, kEnglish),
              text("island.autoCollapse.off"));
    EXPECT_EQ(DynamicIslandSettingsView::autoCollapseText(-3, kEnglish),
              text("island.autoCollapse.off"));
    EXPECT_EQ(DynamicIslandSettingsView::autoCollapseText(std::nan(""), kEnglish),
              text("island.autoCollapse.off"));
    // 15.9 shows as 15 s, so the shown seconds are cut down, not rounded.
    EXPECT_EQ(DynamicIslandSettingsView::autoCollapseText(15.9, kEnglish), "15 s");
    // A huge value is capped at the largest int instead of overflowing the conversion.
    EXPECT_EQ(DynamicIslandSettingsView::secondsText(1e300, kEnglish),
              QString::number(std::numeric_limits<int>::max()) + " s");
    // The decimal separator and the unit follow the locale passed in.
    EXPECT_EQ(DynamicIslandSettingsView::hoverDelayText(0.18, QLocale(QStringLiteral("ru_RU"))),
              "0,18 с");
    EXPECT_EQ(DynamicIslandSettingsView::hoverDelayText(0.18, kEnglish), "0.18 s");

    // A stored value off the grid or outside the range puts the slider at the nearest end
    // without rewriting the setting.
    island.setIslandHoverDelaySeconds(9);
    island.setIslandCornerRadius(std::numeric_limits<double>::infinity());
    auto view = makeView();
    EXPECT_EQ(view->slider("island.hoverDelay")->slider()->value(), 30);
    EXPECT_EQ(view->slider("island.hoverDelay")->valueLabel()->text(), "9.00 s");
    EXPECT_EQ(view->slider("island.style.radius")->slider()->value(), 0);
    EXPECT_EQ(island.draftSnapshot().hoverDelaySeconds, 9);
}

TEST_F(DynamicIslandSettingsViewTest, EverySwitchWritesItsSetting)
{
    struct Case
    {
        const char *key;
        bool Snapshot::*field;
    };
    const Case cases[] = {
        {"island.hoverExpands", &Snapshot::hoverExpands},
        {"island.clickExpands", &Snapshot::clickExpands},
        {"island.media.expandOnTrack", &Snapshot::mediaExpandOnTrackChange},
        {"island.multiActivity", &Snapshot::multiActivityEnabled},
        {"island.style.liquidGlass", &Snapshot::liquidGlassEnabled},
        {"island.widget.time", &Snapshot::widgetShowsTime},
        {"island.widget.date", &Snapshot::widgetShowsDate},
        {"island.widget.cpu", &Snapshot::widgetShowsCPU},
        {"island.widget.ram", &Snapshot::widgetShowsRAM},
        {"island.widget.disk", &Snapshot::widgetShowsDisk},
        {"island.widget.battery", &Snapshot::widgetShowsBattery},
        {"island.widget.network", &Snapshot::widgetShowsNetwork},
        {"island.widget.temp", &Snapshot::widgetShowsTemperature},
        {"island.widget.music", &Snapshot::widgetShowsMusic},
    };
    auto view = makeView();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        QCheckBox *toggle = view->toggle(QString::fromLatin1(c.key));
        ASSERT_NE(toggle, nullptr);
        // Each switch must start in the draft's state and flip exactly that field when clicked.
        const bool before = island.draftSnapshot().*c.field;
        EXPECT_EQ(toggle->isChecked(), before);
        toggle->click();
        EXPECT_EQ(island.draftSnapshot().*c.field, !before);
        EXPECT_EQ(toggle->isChecked(), !before);
    }

    // Autostart is stored in the app configuration, not in the island snapshot, so it is checked
    // separately.
    QCheckBox *autostart = view->toggle("island.autostart");
    ASSERT_NE(autostart, nullptr);
    const bool before = config.dynamicIslandAutostart();
    autostart->click();
    EXPECT_EQ(config.dynamicIslandAutostart(), !before);
}

TEST_F(DynamicIslandSettingsViewTest, WidgetRowsShowTheirSubtitles)
{
    auto view = makeView();
    QStringList captions;
    // Gathers the texts of every label under the widgets group, so captions can be checked without
    // knowing the layout.
    for (QLabel *label : view->findChild<QWidget *>("islandWidgets")->findChildren<QLabel *>())
        captions << label->text();
    EXPECT_TRUE(captions.contains("CPU"));
    EXPECT_TRUE(captions.contains("BATTERY"));
    // The temperature row shows its note where a TEMP caption might be expected.
    EXPECT_TRUE(captions.contains(text("island.widget.temp.note")));
    EXPECT_FALSE(captions.contains("TEMP"));
}

TEST_F(DynamicIslandSettingsViewTest, StagedEditsWaitForApplyAndNeverReachTheController)
{
    island.setLiveApplyEnabled(false);
    auto view = makeView();
    // With live apply off, the manual-apply hint and the apply button show, but nothing is pending
    // yet, so apply and revert are disabled and the pending line is hidden.
    EXPECT_TRUE(view->manualApplyHint()->isVisibleTo(view.get()));
    EXPECT_FALSE(view->pendingLine()->isVisibleTo(view.get()));
    EXPECT_TRUE(view->applyButton()->isVisibleTo(view.get()));
    EXPECT_FALSE(view->applyButton()->isEnabled());
    EXPECT_FALSE(view->revertButton()->isEnabled());

    // Radius starts at 12 with step 1, so position 16 stores 28; the applied value stays at the
    // default 20.
    view->slider("island.style.radius")->slider()->setValue(16); // 28 points
    EXPECT_EQ(island.draftSnapshot().cornerRadius, 28);
    EXPECT_EQ(island.appliedSnapshot().cornerRadius, 20);
    EXPECT_EQ(controller.applyCalls, 0);
    EXPECT_TRUE(view->pendingLine()->isVisibleTo(view.get()));
    EXPECT_TRUE(view->applyButton()->isEnabled());
    EXPECT_TRUE(view->revertButton()->isEnabled());

    view->revertButton()->click();
    EXPECT_EQ(island.draftSnapshot().cornerRadius, 20);
    // Reverting returns the draft to the applied 20, which is slider position 20 - 12 = 8.
    EXPECT_EQ(view->slider("island.style.radius")->slider()->value(), 8);
    EXPECT_FALSE(view->applyButton()->isEnabled());

    view->slider("island.style.radius")->slider()->setValue(16);
    view->applyButton()->click();
    EXPECT_EQ(island.appliedSnapshot().cornerRadius, 28);
    EXPECT_FALSE(view->applyButton()->isEnabled());
    // Applying updates the configuration only; the controller is never called for staged edits.
    EXPECT_EQ(controller.applyCalls, 0) << "the controller follows the configuration itself";

    // Turning live apply back on hides the apply and revert buttons and the hint, because edits
    // now apply at once.
    view->liveApplySwitch()->click();
    EXPECT_TRUE(island.liveApplyEnabled());
    EXPECT_FALSE(view->applyButton()->isVisibleTo(view.get()));
    EXPECT_FALSE(view->revertButton()->isVisibleTo(view.get()));
    EXPECT_FALSE(view->manualApplyHint()->isVisibleTo(view.get()));
}

TEST_F(DynamicIslandSettingsViewTest, EnableSwitchAppliesPendingEditsThenStartsAndStopsTheIsland)
{
    island.setLiveApplyEnabled(false);
    auto view = makeView();
    EXPECT_EQ(view->statusPill()->text(), text("status.inactive"));
    // Position 0 stages the 280 minimum width, so a pending change is waiting when the island is
    // enabled.
    view->slider("island.style.expandedWidth")->slider()->setValue(0);
    ASSERT_TRUE(island.pendingChanges());

    view->enableSwitch()->click();
    ASSERT_EQ(controller.applyCalls, 1);
    // The controller already saw the switch and the other pending edit applied.
    EXPECT_TRUE(controller.appliedAtCall.back().dynamicIslandEnabled);
    EXPECT_EQ(controller.appliedAtCall.back().expandedWidth, 280);
    EXPECT_FALSE(island.pendingChanges());
    EXPECT_TRUE(view->running());
    EXPECT_EQ(view->statusPill()->text(), text("status.active"));

    // Disabling is also applied and sent to the controller; the fake's running state then follows
    // the applied flag back to false.
    view->enableSwitch()->click();
    EXPECT_EQ(controller.applyCalls, 2);
    EXPECT_FALSE(island.appliedSnapshot().dynamicIslandEnabled);
    EXPECT_FALSE(view->running());
    EXPECT_EQ(view->statusPill()->text(), text("status.inactive"));
}

TEST_F(DynamicIslandSettingsViewTest, RunningFollowsTheController)
{
    // Set before the view exists, so the view reads it on its first event-loop turn in makeView.
    controller.running = true;
    auto view = makeView();
    EXPECT_TRUE(view->running()) << "read on the first turn of the event loop";
    // The view learns of these changes through the watcher it registered with watchRunning, and
    // its status pill follows.
    controller.setRunning(false);
    EXPECT_FALSE(view->running());
    EXPECT_EQ(view->statusPill()->text(), text("status.inactive"));
    controller.setRunning(true);
    EXPECT_EQ(view->statusPill()->text(), text("status.active"));
}

TEST_F(DynamicIslandSettingsViewTest, StepperAndTintOnlyWhileTheirSwitchIsOn)
{
    auto view = makeView();
    // Multi-activity starts on, so the icon-count row starts visible, with a range of 1 to 5 and a
    // default of 3.
    EXPECT_TRUE(view->maxIconsRow()->isVisibleTo(view.get()));
    EXPECT_EQ(view->maxIconsStepper()->minimum(), 1);
    EXPECT_EQ(view->maxIconsStepper()->maximum(), 5);
    EXPECT_EQ(view->maxIconsStepper()->value(), 3);
    view->maxIconsStepper()->stepUp();
    EXPECT_EQ(island.draftSnapshot().maxCompactActivityIcons, 4);

    // The stepper row appears only while multi-activity is on, and the tint slider only while
    // liquid glass is on.
    view->toggle("island.multiActivity")->click();
    EXPECT_FALSE(view->maxIconsRow()->isVisibleTo(view.get()));
    view->toggle("island.multiActivity")->click();
    EXPECT_TRUE(view->maxIconsRow()->isVisibleTo(view.get()));

    QWidget *tint = view->slider("island.style.liquidGlass.tint");
    EXPECT_TRUE(tint->isVisibleTo(view.get()));
    view->toggle("island.style.liquidGlass")->click();
    EXPECT_FALSE(tint->isVisibleTo(view.get()));
}

TEST_F(DynamicIslandSettingsViewTest, UnsupportedSourceIsDimmedDisabledAndMarked)
{
    // The microphone when no sound server answers.
    statuses[0] = {QStringLiteral("microphone"), false, QStringLiteral("No sound server answers")};
    island.setIslandEventMicrophoneEnabled(true);
    auto view = makeView();

    // Reads the opacity effect the screen puts on a source row; a dimmed row is at 0.45 and a
    // normal row at 1.0.
    const auto opacity = [&](IslandEventSourceID id) {
        return static_cast<QGraphicsOpacityEffect *>(view->sourceRow(id)->graphicsEffect())
            ->opacity();
    };
    EXPECT_DOUBLE_EQ(opacity(IslandEventSourceID::microphone), 0.45);
    EXPECT_FALSE(view->sourceSwitch(IslandEventSourceID::microphone)->isEnabled());
    // Unchecked even though the stored setting is on, because the switch reflects the provider
    // being unavailable.
    EXPECT_FALSE(view->sourceSwitch(IslandEventSourceID::microphone)->isChecked());
    EXPECT_TRUE(view->sourceUnavailable(IslandEventSourceID::microphone)->isVisibleTo(view.get()));
    EXPECT_EQ(view->findChild<QLabel *>("islandSourceNote.microphone")->text(),
              "No sound server answers");

    // System metrics has no entry in the status list, yet it is shown as available, just like
    // camera and notification.
    for (IslandEventSourceID id : {IslandEventSourceID::systemMetrics, IslandEventSourceID::camera,
                                   IslandEventSourceID::notification}) {
        SCOPED_TRACE(toString(id).toStdString());
        EXPECT_DOUBLE_EQ(opacity(id), 1.0);
        EXPECT_TRUE(view->sourceSwitch(id)->isEnabled());
        EXPECT_FALSE(view->sourceUnavailable(id)->isVisibleTo(view.get()));
    }
    EXPECT_EQ(view->findChild<QLabel *>("islandSourceNote.camera")->text(),
              text("island.event.camera.note"));
    // A status with its own note replaces the localized default note; camera has none and shows
    // the default.
    EXPECT_EQ(view->findChild<QLabel *>("islandSourceNote.notification")->text(),
              "Only Norv's own notifications");

    // The sound server answers later: the row comes alive with the stored switch.
    statuses[0] = {QStringLiteral("microphone"), true, std::nullopt};
    ASSERT_TRUE(statusesChanged);
    // Calls the callback the screen registered, as the provider would when a sound server appears;
    // the row then reads the statuses again.
    statusesChanged();
    EXPECT_DOUBLE_EQ(opacity(IslandEventSourceID::microphone), 1.0);
    EXPECT_TRUE(view->sourceSwitch(IslandEventSourceID::microphone)->isEnabled());
    // Checked again because the stored microphone setting was kept while the row was disabled.
    EXPECT_TRUE(view->sourceSwitch(IslandEventSourceID::microphone)->isChecked());
    EXPECT_FALSE(view->sourceUnavailable(IslandEventSourceID::microphone)->isVisibleTo(view.get()));
    EXPECT_EQ(view->findChild<QLabel *>("islandSourceNote.microphone")->text(),
              text("island.event.microphone.note"));

    view->sourceSwitch(IslandEventSourceID::camera)->click();
    EXPECT_TRUE(island.draftSnapshot().eventCameraEnabled);
    view->sourceSwitch(IslandEventSourceID::notification)->click();
    EXPECT_TRUE(island.draftSnapshot().eventNotificationsEnabled);
}

TEST_F(DynamicIslandSettingsViewTest, ScreenPickerOnlyForSpecificWithBuiltInMarked)
{
    auto view = makeView();
    QComboBox *mode = view->displayModePicker();
    ASSERT_EQ(mode->count(), 3);
    EXPECT_EQ(mode->itemText(0), text("island.display.builtIn"));
    EXPECT_EQ(mode->itemText(1), text("island.display.main"));
    EXPECT_EQ(mode->itemText(2), text("island.display.specific"));
    // The screen picker row appears only in the specific-display mode, at index 2.
    EXPECT_FALSE(view->screenPickerRow()->isVisibleTo(view.get()));

    mode->setCurrentIndex(2);
    EXPECT_EQ(island.draftSnapshot().displayMode, IslandDisplayMode::specific);
    EXPECT_TRUE(view->screenPickerRow()->isVisibleTo(view.get()));
    QComboBox *picker = view->screenPicker();
    ASSERT_EQ(picker->count(), 2);
    EXPECT_EQ(picker->itemText(0), "DELL U2720Q");
    // The built-in screen gets the localized built-in label as a suffix; the other screen shows
    // its name alone.
    EXPECT_EQ(picker->itemText(1), "Color LCD · " + text("island.display.builtIn"));
    // No display ID is stored yet, so no entry is selected.
    EXPECT_EQ(picker->currentIndex(), -1) << "no display chosen yet";

    picker->setCurrentIndex(1);
    // Picking index 1 stores that screen's ID, 7, not its position in the list.
    EXPECT_EQ(island.draftSnapshot().displayID, std::optional<quint32>(7));
    mode->setCurrentIndex(1);
    EXPECT_EQ(island.draftSnapshot().displayMode, IslandDisplayMode::mainDisplay);
    EXPECT_FALSE(view->screenPickerRow()->isVisibleTo(view.get()));
    EXPECT_NE(view->findChild<QLabel *>("islandNotchNote"), nullptr);
}

TEST_F(DynamicIslandSettingsViewTest, ResetChangesOnlyAppearanceAndFollowsLiveApply)
{
    island.setIslandVerticalOffset(12);
    island.setIslandHoverDelaySeconds(0.6);
    island.setIslandWidgetShowsDisk(true);
    island.setIslandCornerRadius(30);
    island.setIslandChromeColor({0.2, 0.3, 0.4});
    island.setIslandAnimationDuration(0.7);
    auto view = makeView();

    // The expected result is the current draft with only the appearance fields set back to their
    // defaults.
    Snapshot expected = island.draftSnapshot().withDefaultAppearance();
    view->resetButton()->click();
    EXPECT_EQ(island.draftSnapshot(), expected);
    EXPECT_EQ(island.appliedSnapshot(), expected);
    // Vertical offset, hover delay and the disk widget are not appearance settings, so the reset
    // keeps them; corner radius returns to 20.
    EXPECT_EQ(island.draftSnapshot().verticalOffset, 12);
    EXPECT_EQ(island.draftSnapshot().hoverDelaySeconds, 0.6);
    EXPECT_TRUE(island.draftSnapshot().widgetShowsDisk);
    EXPECT_EQ(island.draftSnapshot().cornerRadius, 20);
    EXPECT_EQ(view->slider("island.style.radius")->valueLabel()->text(), "20");
    // With live apply on, the reset applies straight away and the controller is called once.
    EXPECT_EQ(controller.applyCalls, 1);

    island.setLiveApplyEnabled(false);
    island.setIslandCornerRadius(14);
    // With live apply off, the reset only changes the draft: applied stays 20 from the earlier
    // reset and the controller is not called again.
    view->resetButton()->click();
    EXPECT_EQ(controller.applyCalls, 1) << "staged: the reset waits for apply";
    EXPECT_EQ(island.appliedSnapshot().cornerRadius, 20);
    EXPECT_EQ(island.draftSnapshot().cornerRadius, 20);
}

TEST_F(DynamicIslandSettingsViewTest, PickedColourIsStoredAsSrgbComponents)
{
    island.setIslandAccentColor({0.2, 0.4, 0.6});
    auto view = makeView();

    // An HSV colour with hue 30°, full saturation and full value equals RGB 1, 0.5, 0, so the
    // stored values show the conversion to sRGB components.
    pickedColor = QColor::fromHsvF(30.0f / 360.0f, 1, 1); // orange, in another colour model
    view->colorButton(DynamicIslandSettingsView::ColorTarget::accent)->click();
    // The picker is offered the stored accent, converted to a QColor from float components.
    EXPECT_EQ(offeredColor, QColor::fromRgbF(0.2f, 0.4f, 0.6f));
    const ColorComponents accent = island.draftSnapshot().accentColor();
    EXPECT_NEAR(accent.red, 1.0, 1e-4);
    EXPECT_NEAR(accent.green, 0.5, 1e-3);
    EXPECT_NEAR(accent.blue, 0.0, 1e-4);

    pickedColor = QColor(10, 20, 30);
    view->colorButton(DynamicIslandSettingsView::ColorTarget::foreground)->click();
    // An 8-bit colour is stored as fractions of 255, so 10, 20, 30 become about 0.039, 0.078 and
    // 0.118.
    EXPECT_NEAR(island.draftSnapshot().foregroundRed, 10.0 / 255.0, 1e-4);
    EXPECT_NEAR(island.draftSnapshot().foregroundGreen, 20.0 / 255.0, 1e-4);
    EXPECT_NEAR(island.draftSnapshot().foregroundBlue, 30.0 / 255.0, 1e-4);

    pickedColor.reset(); // cancelled
    const Snapshot before = island.draftSnapshot();
    // A cancelled pick must leave the whole draft unchanged.
    view->colorButton(DynamicIslandSettingsView::ColorTarget::chrome)->click();
    EXPECT_EQ(island.draftSnapshot(), before);
}

TEST_F(DynamicIslandSettingsViewTest, ChipsSelectThePreviewModeAndPlayCountsGenerations)
{
    auto view = makeView();
    // The preview slot starts at the 260 floor, the idle canvas height.
    EXPECT_EQ(view->previewSlot()->minimumHeight(), 260);
    EXPECT_EQ(view->previewMode(), IslandPresentationMode::idle);
    // Each chip's text comes from the preview mode key followed by the mode's name.
    for (IslandPresentationMode mode : kAllIslandPresentationModes)
        EXPECT_EQ(view->modeChip(mode)->text(),
                  L10n::tr("island.preview.mode." + toString(mode), kEnglish));
    EXPECT_TRUE(view->modeChip(IslandPresentationMode::idle)->styleSheet().contains("0.18"));
    EXPECT_TRUE(view->modeChip(IslandPresentationMode::music)->styleSheet().contains("0.05"));

    view->modeChip(IslandPresentationMode::music)->click();
    EXPECT_EQ(view->previewMode(), IslandPresentationMode::music);
    EXPECT_TRUE(view->modeChip(IslandPresentationMode::music)->styleSheet().contains("0.18"));
    EXPECT_TRUE(view->modeChip(IslandPresentationMode::idle)->styleSheet().contains("0.05"));

    view->playButton()->click();
    view->playButton()->click();
    // Each play press counts as a new demo generation; the second does not replace the first.
    EXPECT_EQ(view->previewAnimationGeneration(), 2);
}

TEST_F(DynamicIslandSettingsViewTest, WorksWithOnlyTheConfiguration)
{
    // Only the island configuration is given; no controller, app configuration, calendar or status
    // services.
    DynamicIslandSettingsView::Services services;
    services.island = &island;
    DynamicIslandSettingsView view(std::move(services), kEnglish);
    view.resize(720, 900);
    view.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(view.running());
    // Without an app configuration, autostart is disabled; without calendar services, the add
    // button is disabled.
    EXPECT_FALSE(view.toggle("island.autostart")->isEnabled());
    EXPECT_FALSE(view.calendarSection()->addButton()->isEnabled());
    view.enableSwitch()->click();
    // With no controller, the enable switch still writes the applied snapshot.
    EXPECT_TRUE(island.appliedSnapshot().dynamicIslandEnabled);
    view.resetButton()->click();
    view.sourceSwitch(IslandEventSourceID::media)->click();
    // Media starts on by default, so one click turns it off in the draft.
    EXPECT_FALSE(island.draftSnapshot().eventMediaEnabled);
    EXPECT_FALSE(view.grab().isNull());
    // When the screenshot environment variable is set, the test also saves a tall image of the
    // whole screen to the path it gives.
    if (qEnvironmentVariableIsSet("NORV_SHOT")) {
        view.resize(720, 3400);
        QCoreApplication::processEvents();
        view.grab().save(qEnvironmentVariable("NORV_SHOT"));
    }
}

TEST_F(DynamicIslandSettingsViewTest, WheelMovesOnlyAFocusedSlider)
{
    auto view = makeView();
    view->resize(720, 900);
    view->show();
    QApplication::setActiveWindow(view.get());
    QSlider *slider = view->slider(QStringLiteral("island.hoverDelay"))->slider();
    const auto wheelDown = [slider] {
        const QPointF at(slider->width() / 2.0, slider->height() / 2.0);
        // An angle delta of -120 is one wheel notch down.
        QWheelEvent wheel(at, slider->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(slider, &wheel);
    };
    const double before = island.draftSnapshot().hoverDelaySeconds;
    // The slider has no focus yet, so the wheel must not change the setting; this keeps page
    // scrolling from moving a slider it passes over.
    wheelDown(); // scrolling the page across the row
    EXPECT_EQ(island.draftSnapshot().hoverDelaySeconds, before);
    slider->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(processEventsUntil([slider] { return slider->hasFocus(); }));
    wheelDown();
    EXPECT_NE(island.draftSnapshot().hoverDelaySeconds, before);
}

TEST_F(DynamicIslandSettingsViewTest, CalendarsListFoundAndAddedSourcesAndAddAndRemove)
{
    auto view = makeView();
    IslandCalendarSourcesSection *calendars = view->calendarSection();
    // The found list may fill in after the view is built, so the test waits for it on the event
    // loop.
    ASSERT_TRUE(processEventsUntil([&] { return !calendars->foundShown().isEmpty(); }));
    EXPECT_EQ(calendars->foundShown(), foundCalendars);
    EXPECT_EQ(calendars->addedShown(), QStringList{"/home/ada/work.ics"});
    // Found calendars have no remove button; only added ones can be removed.
    EXPECT_EQ(calendars->removeButton(foundCalendars.first()), nullptr) << "found ones stay";
    ASSERT_NE(calendars->removeButton("/home/ada/work.ics"), nullptr);

    // Add calls choose, which appends the chosen path; the list is redrawn later, so the test
    // waits for two entries.
    calendars->addButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return calendars->addedShown().size() == 2; }));
    EXPECT_EQ(calendars->addedShown(), (QStringList{"/home/ada/work.ics", "/home/ada/club"}));

    calendars->removeButton("/home/ada/work.ics")->click();
    ASSERT_TRUE(processEventsUntil([&] { return calendars->addedShown().size() == 1; }));
    EXPECT_EQ(calendars->addedShown(), QStringList{"/home/ada/club"});
    // Removing goes through the remove service, so the fixture's added list changes too, while the
    // found list stays as it was.
    EXPECT_EQ(addedCalendars, QStringList{"/home/ada/club"});
    EXPECT_EQ(calendars->removeButton("/home/ada/work.ics"), nullptr);
    EXPECT_NE(calendars->removeButton("/home/ada/club"), nullptr);
    EXPECT_EQ(calendars->foundShown(), foundCalendars);
}

} // namespace
} // namespace norv
