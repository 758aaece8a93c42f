/*
 * Keeps a list of fan snapshots read from the hardware sensors and drives fans manually, recording
 * each manual choice in the preferences store so that a later start can give abandoned fans back.
 * reload rebuilds the list through readFan and emits fansChanged only on a difference. Each write
 * path works from the cached list: it writes the hardware, stores the flag and value, then
 * reloads. readFan chooses per fan whether it is driven by an RPM target, by duty or not at all.
 * m_lowest gathers each duty fan's slowest measured speed for the life of the object.
 */
#include "core/monitor/FanControlService.h"

#include "core/base/NorvLogger.h"
#include "core/diagnostics/DiagnosticsSink.h"
#include "core/monitor/HardwareSensors.h"
#include "core/settings/PreferencesStore.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace norv {

FanControlService::FanControlService(HardwareSensors &smc, PreferencesStore &store,
                                     TimerScheduler &scheduler, Recovery recovery,
                                     DiagnosticsSink *diagnostics, QObject *parent)
    : QObject(parent)
    , m_smc(smc)
    , m_store(store)
    , m_scheduler(scheduler)
    , m_diagnostics(diagnostics)
{
    // Recovery runs before the first reload, so the first snapshots already show the given-back
    // fans as not manual.
    if (recovery == Recovery::giveBackAbandonedFans)
        giveBackAbandonedFans();
    reload();
}

FanControlService::~FanControlService() = default;

QString FanControlService::flagKey(int index)
{
    return QStringLiteral("fan.manual.%1").arg(index);
}

QString FanControlService::speedKey(int index)
{
    return QStringLiteral("fan.manual.%1.rpm").arg(index);
}

QString FanControlService::dutyKey(int index)
{
    return QStringLiteral("fan.manual.%1.duty").arg(index);
}

void FanControlService::forgetManual(int index)
{
    // The flag is set to false while the values are removed; readFan reads a missing flag and a
    // false one alike as not manual.
    m_store.setBool(flagKey(index), false);
    m_store.remove(speedKey(index));
    m_store.remove(dutyKey(index));
}

void FanControlService::giveBackAbandonedFans()
{
    // Only fans the hardware reports are checked, and the stored flags decide which were left
    // manual.
    const int count = m_smc.isAvailable() ? m_smc.fanCount() : 0;
    bool any = false;
    for (int i = 0; i < count; ++i) {
        if (!m_store.boolValue(flagKey(i)).value_or(false))
            continue;
        any = true;
        const bool restored = m_smc.restoreAutomaticControl(i);
        if (m_diagnostics) {
            // Even a successful give-back is reported as a warning. Fans are numbered from one in
            // every report.
            m_diagnostics->report(restored ? DiagnosticsLevel::warning : DiagnosticsLevel::error,
                                  NorvLogCategory::monitor,
                                  restored ? QStringLiteral("diag.event.fanGivenBack")
                                           : QStringLiteral("diag.event.fanGiveBackFailed"),
                                  {i + 1});
        } else {
            qCWarning(NorvLogger::log(NorvLogCategory::monitor),
                      "Fan %d was left under manual control by a previous run; giving it back: %s",
                      i + 1, restored ? "restored" : "restore failed");
        }
        // The stored keys are cleared even when the restore failed, so a later start does not
        // report the fan again.
        forgetManual(i);
    }
    // A run can also die between saving a fan's mode and storing its flag.
    if (m_smc.isAvailable() && !m_smc.restoreAutomaticControl() && !any) {
        // The global restore always runs on available hardware, but its failure is reported only
        // when no flagged fan was found.
        if (m_diagnostics)
            m_diagnostics->report(DiagnosticsLevel::error, NorvLogCategory::monitor,
                                  QStringLiteral("diag.event.fanModeNotRestored"));
        else
            qCWarning(NorvLogger::log(NorvLogCategory::monitor),
                      "Could not give a saved fan mode back at start");
    }
}

int FanControlService::dutyForRPM(const FanSnapshot &fan, int rpm)
{
    // Example: at duty 128 and 2000 RPM, a request of 3000 gives lround(128 × 3000 / 2000) = 192.
    // Without a measurement, or for a request of 0 or less, the floor minDuty is used. The result
    // is always clamped to minDuty..fullDuty.
    int duty = fan.minDuty;
    // Speed is taken as proportional to duty through the one point measured now; the request
    // that repeats the current speed therefore keeps the current duty exactly.
    if (rpm > 0 && fan.duty && *fan.duty > 0 && fan.actualRPM && *fan.actualRPM > 0) {
        duty = int(std::lround(double(*fan.duty) * double(rpm) / double(*fan.actualRPM)));
    }
    return std::clamp(duty, fan.minDuty, HardwareSensors::fullDuty);
}

FanSnapshot FanControlService::readFan(int i)
{
    FanSnapshot fan;
    fan.index = i;
    fan.name = QStringLiteral("Fan %1").arg(i + 1); // not shown: the terminal's; screens number it
    fan.manualControlEnabled = m_store.boolValue(flagKey(i)).value_or(false);
    fan.actualRPM = m_smc.fanActualRPM(i);

    const HardwareSensors::FanControls controls = m_smc.fanControls(i);
    const std::optional<int> min = m_smc.fanMinimumRPM(i);
    const std::optional<int> max = m_smc.fanMaximumRPM(i);
    // Many chips report 0 for an unset limit, and fanN_min is often only an alarm threshold.
    const bool rangeUsable = min && max && *min > 0 && *max > 0 && *min < *max;

    // RPM control needs both a target control and a usable range; failing that, duty is used if
    // offered, else the fan cannot be controlled.
    if (controls.rpmTarget && rangeUsable)
        fan.control = FanControl::rpm;
    else if (controls.duty)
        fan.control = FanControl::duty;
    else
        fan.control = FanControl::none;

    if (controls.duty)
        fan.duty = m_smc.fanDuty(i);

    if (fan.control != FanControl::duty) {
        // Missing limits fall back to 1200 and 6000, but a reported 0 is kept as it is.
        fan.minRPM = min.value_or(defaultMinRPM);
        fan.maxRPM = max.value_or(defaultMaxRPM);
        // A stored manual speed above 0 overrides the hardware target and is capped at 65535.
        const qint64 storedSpeed = m_store.intValue(speedKey(i)).value_or(0);
        if (fan.manualControlEnabled && storedSpeed > 0)
            fan.targetRPM = int(std::min<qint64>(storedSpeed, 65535));
        else
            fan.targetRPM = m_smc.fanTargetRPM(i);
        return fan;
    }

    const bool measured = fan.duty && *fan.duty > 0 && fan.actualRPM && *fan.actualRPM > 0;
    if (measured) {
        // Keeps the reading with the lowest non-zero speed. A tie replaces it, so the latest duty
        // at that speed wins.
        auto lowest = m_lowest.find(i);
        if (lowest == m_lowest.end())
            m_lowest.insert(i, {*fan.actualRPM, *fan.duty});
        else if (*fan.actualRPM <= lowest->rpm)
            *lowest = {*fan.actualRPM, *fan.duty};
    }
    // Without any measurement, value(i) yields a zero duty, so the floor is safeMinimumDuty.
    fan.minDuty = std::max(safeMinimumDuty, m_lowest.value(i).duty);
    if (measured) {
        // Scales the speed-per-duty ratio: 1500 RPM at duty 100 gives 15 per step, so with minDuty
        // 77 the range runs from 1155 to 15 × fullDuty.
        const double rpmPerDuty = double(*fan.actualRPM) / double(*fan.duty);
        fan.minRPM = int(std::lround(rpmPerDuty * fan.minDuty));
        fan.maxRPM = int(std::lround(rpmPerDuty * HardwareSensors::fullDuty));
    } else {
        // An unmeasured duty fan gets a zero-width range at its current speed, or at 0 when no
        // speed was read.
        fan.minRPM = fan.maxRPM = fan.actualRPM.value_or(0);
    }
    return fan;
}

void FanControlService::reload()
{
    const bool available = m_smc.isAvailable();
    // A negative count is treated as no fans.
    const int count = available ? std::max(0, m_smc.fanCount()) : 0;

    QList<FanSnapshot> fans;
    std::optional<QString> reason;
    if (count > 0) {
        for (int i = 0; i < count; ++i)
            fans.append(readFan(i));
    } else {
        // The reason key tells a missing controller apart from a controller without fans.
        reason = available ? QStringLiteral("fan.reason.noHardware")
                           : QStringLiteral("fan.reason.smcUnavailable");
    }

    // Everything is compared before the members are assigned, so a timed reload stays silent while
    // nothing changes.
    const bool changed = fans != m_fans || (count > 0) != m_hasFans ||
                         reason != m_unavailableReasonKey || available != m_smcAvailable;
    m_fans = fans;
    m_hasFans = count > 0;
    m_unavailableReasonKey = reason;
    m_smcAvailable = available;
    if (changed)
        emit fansChanged();
}

void FanControlService::startRefreshing(double intervalSeconds)
{
    // Any previous timer is dropped first, so only one refresh runs at a time.
    m_refreshTimer.reset();
    // The callback holds a QPointer, so a tick after the service is gone does nothing.
    QPointer<FanControlService> self(this);
    m_refreshTimer = ScopedTimer::repeating(m_scheduler, intervalSeconds, [self] {
        if (self)
            self->reload();
    });
}

void FanControlService::stopRefreshing()
{
    m_refreshTimer.reset();
}

void FanControlService::reportRefused(int fanIndex)
{
    if (m_diagnostics) {
        m_diagnostics->report(DiagnosticsLevel::error, NorvLogCategory::monitor,
                              QStringLiteral("diag.event.fanManualRefused"), {fanIndex + 1});
    }
}

bool FanControlService::applyDuty(int fanIndex, int duty)
{
    // Callers check the index first; at() expects it in range.
    const FanSnapshot &fan = m_fans.at(fanIndex);
    if (fan.control != FanControl::duty)
        return false;
    // A request below the floor is raised, not refused. A result of 0 or less is refused, so
    // nothing is written that would stop the fan.
    const int clamped = std::clamp(duty, fan.minDuty, HardwareSensors::fullDuty);
    if (clamped <= 0)
        return false;
    if (!m_smc.setFanDuty(fanIndex, clamped)) {
        reportRefused(fanIndex);
        return false;
    }
    // The keys are stored only after the hardware accepted the write. The speed key is removed, so
    // only the duty goes with the flag.
    m_store.setBool(flagKey(fanIndex), true);
    m_store.remove(speedKey(fanIndex));
    m_store.setInteger(dutyKey(fanIndex), clamped);
    reload();
    return true;
}

bool FanControlService::setManualControl(int fanIndex, bool enabled, int targetRPM)
{
    if (fanIndex < 0 || fanIndex >= m_fans.size())
        return false;
    // Taken as a copy because the reload calls below replace m_fans.
    const FanSnapshot fan = m_fans.at(fanIndex);
    if (!enabled) {
        // The keys are cleared before the restore, whatever the restore returns, so disabling a
        // valid index always returns true.
        forgetManual(fanIndex);
        if (m_smc.isAvailable() && !m_smc.restoreAutomaticControl(fanIndex) && m_diagnostics) {
            m_diagnostics->report(DiagnosticsLevel::error, NorvLogCategory::monitor,
                                  QStringLiteral("diag.event.fanAutomaticRefused"), {fanIndex + 1});
        }
        reload();
        return true;
    }
    switch (fan.control) {
    case FanControl::none:
        return false;
    case FanControl::duty:
        // A duty fan converts the speed through dutyForRPM; a request equal to its current speed
        // keeps its current duty.
        return applyDuty(fanIndex, dutyForRPM(fan, targetRPM));
    case FanControl::rpm:
        break;
    }
    // Clamped to the snapshot's range; for example, 800 with a range of 1200..6000 becomes 1200.
    const int speed = std::min(std::max(targetRPM, fan.minRPM), fan.maxRPM);
    if (speed <= 0)
        return false;
    if (!m_smc.setFanTargetRPM(fanIndex, speed)) {
        reportRefused(fanIndex);
        return false;
    }
    m_store.setBool(flagKey(fanIndex), true);
    m_store.setInteger(speedKey(fanIndex), speed);
    m_store.remove(dutyKey(fanIndex));
    reload();
    return true;
}

bool FanControlService::setManualDuty(int fanIndex, int duty)
{
    if (fanIndex < 0 || fanIndex >= m_fans.size())
        return false;
    return applyDuty(fanIndex, duty);
}

bool FanControlService::keepCurrentSpeed(int fanIndex)
{
    // The speed to keep is the one the hardware reports now, not the last refresh's.
    reload();
    if (fanIndex < 0 || fanIndex >= m_fans.size())
        return false;
    const FanSnapshot fan = m_fans.at(fanIndex);
    switch (fan.control) {
    case FanControl::none:
        return false;
    case FanControl::duty:
        // Keeps the duty read now, or the floor when none was read.
        return applyDuty(fanIndex, fan.duty.value_or(fan.minDuty));
    case FanControl::rpm:
        break;
    }
    // Prefers the target (the stored manual speed when set), then the measured speed, then the
    // minimum.
    return setManualControl(fanIndex, true,
                            fan.targetRPM.value_or(fan.actualRPM.value_or(fan.minRPM)));
}

void FanControlService::disableAllManualControl()
{
    // Iterates a copy because each reload replaces m_fans.
    const QList<FanSnapshot> fans = m_fans;
    for (const FanSnapshot &fan : fans) {
        // Skips fans that are not flagged manual and indices the hardware no longer reports.
        if (!fan.manualControlEnabled || fan.index < 0 || fan.index >= m_smc.fanCount())
            continue;
        forgetManual(fan.index);
        if (m_smc.isAvailable())
            m_smc.restoreAutomaticControl(fan.index);
        reload();
    }
    // The final global restore also covers saved modes of fans that were never flagged.
    if (m_smc.isAvailable())
        m_smc.restoreAutomaticControl();
    reload();
}

} // namespace norv
