/*
 * Tests the memory reclaim and fan control sections of the monitor screen on the SystemMonitorRig
 * fakes. Each test builds the screen with make(), then changes configuration, clicks section
 * controls or alters fake readings, and checks both the widgets and what reached the
 * configuration, the reclaim executor or the fake sensor writes. Time moves only through the rig's
 * manual scheduler, so timers fire exactly when a test advances it.
 */
#include "core/base/ByteCountFormat.h"
#include "core/common/L10n.h"
#include "ui/monitor/SystemMonitorRig.h"
#include "ui/monitor/screen/FanControlSection.h"
#include "ui/monitor/screen/MemoryReclaimSection.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>

using namespace norv;
using namespace norv::test;
using namespace std::chrono_literals;

namespace {

// Enabled state of the six reclaim controls in a fixed order, compared as one value.
struct ReclaimControls
{
    bool autoSwitch, interval, unit, slider, notify, button;
    bool operator==(const ReclaimControls &) const = default;
};

ReclaimControls controls(const MemoryReclaimSection &s)
{
    // The unit field reflects the percent button's state only.
    return {s.autoSwitch()->isEnabled(),    s.intervalStepper()->isEnabled(),
            s.percentButton()->isEnabled(), s.percentSlider()->isEnabled(),
            s.notifySwitch()->isEnabled(),  s.reclaimButton()->isEnabled()};
}

} // namespace

TEST_F(SystemMonitorRig, ReclaimControlsFollowTheSwitches)
{
    reader.setUsedPercent(85);
    SystemMonitorView &v = make();
    MemoryReclaimSection &s = *v.reclaimSection();
    struct Case
    {
        bool enabled, automatic;
        ReclaimControls expected;
        bool overThresholdNote;
    };
    // Disabled turns every control off and hides the over-threshold note; enabled but manual turns
    // off only the interval stepper; automatic turns all on. At 85% used the note shows in both
    // enabled cases.
    const Case cases[] = {
        {false, true, {false, false, false, false, false, false}, false},
        {true, false, {true, false, true, true, true, true}, true},
        {true, true, {true, true, true, true, true, true}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.enabled << c.automatic);
        // Writing the configuration is enough: the section follows the stored values without any
        // call on it.
        config.setMemoryReclaimEnabled(c.enabled);
        config.setMemoryReclaimAutoEnabled(c.automatic);
        EXPECT_EQ(controls(s), c.expected);
        EXPECT_EQ(!s.overThresholdLabel()->isHidden(), c.overThresholdNote);
    }

    // Below the threshold the note goes away with the next dashboard.
    reader.setUsedPercent(70);
    // The drop to 70% hides the note only once refresh produces a new dashboard.
    monitor->refresh();
    EXPECT_TRUE(s.overThresholdLabel()->isHidden());
}

TEST_F(SystemMonitorRig, ReclaimSwitchesAndIntervalResynchroniseTheTimer)
{
    reader.setUsedPercent(85);
    SystemMonitorView &v = make();
    MemoryReclaimSection &s = *v.reclaimSection();
    EXPECT_FALSE(reclaim->hasAutoTimer());

    // Clicking the switch stores the setting and starts the automatic timer.
    s.autoSwitch()->click();
    EXPECT_TRUE(config.memoryReclaimAutoEnabled());
    EXPECT_TRUE(reclaim->hasAutoTimer());

    s.intervalStepper()->setValue(10);
    EXPECT_EQ(config.memoryReclaimIntervalMinutes(), 10);
    EXPECT_EQ(s.intervalLabel()->text(), "Interval, min: 10");
    // The timer restarted with the new period: nothing at 9 minutes, a reclaim at 10.
    scheduler.advance(9min);
    EXPECT_EQ(executor.runs, 0);
    scheduler.advance(1min);
    EXPECT_EQ(executor.runs, 1);
    // Completes the pending run so the reclaim is no longer busy.
    executor.finish(true);

    s.enabledSwitch()->click();
    EXPECT_FALSE(config.memoryReclaimEnabled());
    EXPECT_FALSE(reclaim->hasAutoTimer());
}

TEST_F(SystemMonitorRig, ReclaimButtonRunsAndShowsTheResult)
{
    SystemMonitorView &v = make();
    MemoryReclaimSection &s = *v.reclaimSection();
    EXPECT_TRUE(s.lastResultLabel()->isHidden());
    // While a run is pending the button is disabled and the busy indicator shows; finishing
    // restores both.
    s.reclaimButton()->click();
    EXPECT_EQ(executor.runs, 1);
    EXPECT_FALSE(s.reclaimButton()->isEnabled());
    EXPECT_FALSE(s.busyIndicator()->isHidden());
    reader.setUsedPercent(40);
    // Only the part before the middle dot is checked; the figure is the outcome's 300 MiB, not the
    // change in used memory the reader reports.
    executor.finish(MemoryReclaimOutcome{MemoryReclaimStatus::released, 300LL << 20});
    EXPECT_TRUE(s.reclaimButton()->isEnabled());
    EXPECT_TRUE(s.busyIndicator()->isHidden());
    EXPECT_FALSE(s.lastResultLabel()->isHidden());
    // The figure is what the session's cgroup released, not the drop in used memory.
    EXPECT_TRUE(s.lastResultLabel()->text().startsWith(
        "Last reclaim: " + ByteCountFormat::string(300LL << 20, english) + " \u00B7 "))
        << qPrintable(s.lastResultLabel()->text());

    // A reclaim that could not run says why instead of showing a zero.
    s.reclaimButton()->click();
    // With status noCgroupV2 the localized reason takes the place of the byte count.
    executor.finish(MemoryReclaimOutcome{MemoryReclaimStatus::noCgroupV2, 0});
    EXPECT_TRUE(s.lastResultLabel()->text().startsWith(
        "Last reclaim: " +
        L10n::tr(QStringLiteral("memory.reclaim.unavailable.cgroupV2"), english) + " \u00B7 "))
        << qPrintable(s.lastResultLabel()->text());
}

TEST_F(SystemMonitorRig, ThresholdUnitComesFromTheExactStoredText)
{
    // Only the exact text "gigabytes" picks gigabytes; a capitalised spelling, empty text or
    // "percent" all fall back to percent, which shows the percent slider instead.
    const std::pair<const char *, bool> cases[] = {
        {"gigabytes", true}, {"Gigabytes", false}, {"", false}, {"percent", false}};
    for (const auto &[stored, gigabytes] : cases) {
        SCOPED_TRACE(stored);
        config.setMemoryReclaimThresholdUnit(QString::fromLatin1(stored));
        // make() rebuilds the screen every round, so the stored unit is read afresh.
        SystemMonitorView &v = make();
        MemoryReclaimSection &s = *v.reclaimSection();
        EXPECT_EQ(s.thresholdUnit() == MemoryThresholdUnit::gigabytes, gigabytes);
        EXPECT_EQ(s.gigabytesSlider()->isHidden(), !gigabytes);
        EXPECT_EQ(s.percentSlider()->isHidden(), gigabytes);
    }

    SystemMonitorView &v = make();
    MemoryReclaimSection &s = *v.reclaimSection();
    // Clicking a unit button writes its exact stored text; gigabytes slider position 20 stores
    // 20.0 and shows "20 GB".
    s.gigabytesButton()->click();
    EXPECT_EQ(config.memoryReclaimThresholdUnit(), "gigabytes");
    s.gigabytesSlider()->setValue(20);
    EXPECT_EQ(config.memoryReclaimThresholdGigabytes(), 20.0);
    EXPECT_EQ(s.thresholdValueLabel()->text(), "20 GB");
    s.percentButton()->click();
    EXPECT_EQ(config.memoryReclaimThresholdUnit(), "percent");
    s.percentSlider()->setValue(91);
    EXPECT_EQ(s.thresholdValueLabel()->text(), "91%");
}

TEST_F(SystemMonitorRig, FanSectionStates)
{
    struct Case
    {
        const char *name;
        bool available;
        int fanCount;
        int rows;
        const char *reasonKey;
    };
    // An available source with fans gives one row per fan and a restore button; with no fans, or
    // with an unavailable source even though two fans exist, there are no rows and no restore
    // button, and a localized reason shows instead.
    const Case cases[] = {
        {"fans", true, 2, 2, nullptr},
        {"no hardware", true, 0, 0, "fan.reason.noHardware"},
        {"no source", false, 2, 0, "fan.reason.smcUnavailable"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        smc.available = c.available;
        // resize truncates or pads the shared fake list, so each case sets its own fan count.
        smc.fans.resize(c.fanCount);
        FanControlSection &s = *make().fanSection();
        EXPECT_EQ(s.rowCount(), c.rows);
        EXPECT_EQ(s.restoreButton()->isHidden(), c.reasonKey != nullptr);
        EXPECT_EQ(s.reasonLabel()->isHidden(), c.reasonKey == nullptr);
        if (c.reasonKey) {
            EXPECT_EQ(s.reasonLabel()->text(), L10n::tr(QString::fromLatin1(c.reasonKey), english));
        }
    }
}

TEST_F(SystemMonitorRig, FanRowsSliderStepsAndPendingSpeeds)
{
    SystemMonitorView &v = make();
    FanControlSection &s = *v.fanSection();
    v.show();
    // Showing the screen starts fan refreshing; hiding it later stops it.
    EXPECT_TRUE(fans->isRefreshing());
    // Pending speeds: the target, else the actual speed.
    EXPECT_EQ(s.targets().value(0), 2000.0);
    EXPECT_EQ(s.targets().value(1), 1800.0);
    EXPECT_EQ(s.actualLabel(0)->text(), "2100 RPM");
    EXPECT_EQ(s.rangeLabel(1)->text(), "Range: 1300–6210 RPM");
    EXPECT_TRUE(s.slider(0)->isHidden() || s.slider(0)->parentWidget()->isHidden());

    // Manual on without touching the slider applies the synchronised speed.
    s.manualSwitch(1)->click();
    // Switching manual on writes the pending 1800 at once and reveals the slider row.
    EXPECT_EQ(smc.writes.last(), "target 1 1800");
    EXPECT_TRUE(fans->fans()[1].manualControlEnabled);
    EXPECT_FALSE(s.slider(1)->parentWidget()->isHidden());

    // Steps of 50 from the minimum, never past the maximum.
    QSlider *slider = s.slider(1);
    EXPECT_EQ(slider->minimum(), 0);
    EXPECT_EQ(slider->maximum(), 98);
    // Position p means minimum + 50·p. From 1300 to 6210 that is (6210 − 1300)/50 = 98.2, cut to
    // 98, so the top is 6200 and never past 6210; position 7 gives 1650.
    const std::pair<int, int> steps[] = {{0, 1300}, {1, 1350}, {7, 1650}, {98, 6200}};
    for (const auto &[position, rpm] : steps) {
        slider->setValue(position);
        EXPECT_EQ(s.targets().value(1), double(rpm));
        EXPECT_EQ(s.pendingLabel(1)->text(), QString::number(rpm));
    }
    slider->setValue(7);
    s.applyButton(1)->click();
    EXPECT_EQ(smc.writes.last(), "target 1 1650");

    // A moved slider that was not applied is overwritten by the next change of a reading.
    slider->setValue(20);
    EXPECT_EQ(s.targets().value(1), 2300.0);
    smc.fans[0].actual = 2150;
    scheduler.advance(2000ms);
    EXPECT_EQ(s.targets().value(1), 1650.0);

    // Restore takes the fan out of manual control.
    s.restoreButton()->click();
    EXPECT_FALSE(fans->fans()[1].manualControlEnabled);
    v.hide();
    EXPECT_FALSE(fans->isRefreshing());
}

TEST_F(SystemMonitorRig, FanWithMaximumBelowMinimumOffersNoSlider)
{
    // The fields are actual, target, minimum and maximum, so the minimum 3000 lies above the
    // maximum 2000.
    smc.fans = {FakeSensors::Fan{2000, 2000, 3000, 2000}};
    FanControlSection &s = *make().fanSection();
    ASSERT_EQ(s.rowCount(), 1);
    // With that range the manual switch is disabled, the invalid-range label shows and the slider
    // collapses to 0..0.
    EXPECT_FALSE(s.manualSwitch(0)->isEnabled());
    EXPECT_FALSE(s.invalidRangeLabel(0)->isHidden());
    EXPECT_EQ(s.slider(0)->maximum(), 0);
}

TEST_F(SystemMonitorRig, RefusedFanWriteExplainsHowToGrantAccess)
{
    smc.refuseWrites = true;
    FanControlSection &s = *make().fanSection();
    EXPECT_TRUE(s.writeAccessHint()->isHidden());
    s.manualSwitch(0)->click();
    // A refused write leaves the switch unchecked and shows a hint naming the udev rules file.
    EXPECT_FALSE(s.manualSwitch(0)->isChecked());
    EXPECT_FALSE(s.writeAccessHint()->isHidden());
    EXPECT_TRUE(s.writeAccessHint()->text().contains("contrib/udev/90-norv-fans.rules"));
    // Once access is granted, the next write goes through and the hint leaves.
    smc.refuseWrites = false;
    // Once writes go through, the next click checks the switch and hides the hint again.
    s.manualSwitch(0)->click();
    EXPECT_TRUE(s.manualSwitch(0)->isChecked());
    EXPECT_TRUE(s.writeAccessHint()->isHidden());
}
