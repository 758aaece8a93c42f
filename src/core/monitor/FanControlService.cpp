#include "core/monitor/FanControlService.h"

#include "core/diagnostics/NorvLogger.h"
#include "core/monitor/AppleSMCClient.h"
#include "core/settings/PreferencesStore.h"

#include <QPointer>

#include <algorithm>

namespace norv {

FanControlService::FanControlService(AppleSMCClient &smc, PreferencesStore &store,
                                     TimerScheduler &scheduler, Recovery recovery, QObject *parent)
    : QObject(parent)
    , m_smc(smc)
    , m_store(store)
    , m_scheduler(scheduler)
{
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

void FanControlService::giveBackAbandonedFans()
{
    const int count = m_smc.isAvailable() ? m_smc.fanCount() : 0;
    bool any = false;
    for (int i = 0; i < count; ++i) {
        if (!m_store.boolForKey(flagKey(i)))
            continue;
        any = true;
        const bool restored = m_smc.restoreAutomaticControl(i);
        qCWarning(NorvLogger::log(NorvLogCategory::monitor),
                  "Fan %d was left under manual control by a previous run; giving it back: %s",
                  i + 1, restored ? "restored" : "restore failed");
        m_store.setBool(flagKey(i), false);
        m_store.removeObjectForKey(speedKey(i));
    }
    // A run can also die between saving a fan's mode and storing its flag.
    if (m_smc.isAvailable() && !m_smc.restoreAutomaticControl() && !any)
        qCWarning(NorvLogger::log(NorvLogCategory::monitor),
                  "Could not give a saved fan mode back at start");
}

void FanControlService::reload()
{
    const bool available = m_smc.isAvailable();
    const int count = available ? std::max(0, m_smc.fanCount()) : 0;

    QList<FanSnapshot> fans;
    std::optional<QString> reason;
    if (count > 0) {
        for (int i = 0; i < count; ++i) {
            FanSnapshot fan;
            fan.index = i;
            fan.name = QStringLiteral("Fan %1").arg(i + 1);
            fan.manualControlEnabled = m_store.boolForKey(flagKey(i));
            const qint64 storedSpeed = m_store.integerForKey(speedKey(i));
            fan.minRPM = m_smc.fanMinimumRPM(i).value_or(defaultMinRPM);
            fan.maxRPM = m_smc.fanMaximumRPM(i).value_or(defaultMaxRPM);
            if (fan.manualControlEnabled && storedSpeed > 0)
                fan.targetRPM = int(std::min<qint64>(storedSpeed, 65535));
            else
                fan.targetRPM = m_smc.fanTargetRPM(i);
            fan.actualRPM = m_smc.fanActualRPM(i);
            fans.append(fan);
        }
    } else {
        reason = available ? QStringLiteral("fan.reason.noHardware")
                           : QStringLiteral("fan.reason.smcUnavailable");
    }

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
    m_refreshTimer.reset();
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

bool FanControlService::setManualControl(int fanIndex, bool enabled, int targetRPM)
{
    if (fanIndex < 0 || fanIndex >= m_fans.size())
        return false;
    const FanSnapshot &fan = m_fans.at(fanIndex);
    if (enabled) {
        const int speed = std::min(std::max(targetRPM, fan.minRPM), fan.maxRPM);
        if (!m_smc.setFanTargetRPM(fanIndex, speed))
            return false;
        m_store.setBool(flagKey(fanIndex), true);
        m_store.setInteger(speedKey(fanIndex), speed);
    } else {
        m_store.setBool(flagKey(fanIndex), false);
        m_store.removeObjectForKey(speedKey(fanIndex));
        if (m_smc.isAvailable())
            m_smc.restoreAutomaticControl(fanIndex);
    }
    reload();
    return true;
}

void FanControlService::disableAllManualControl()
{
    const QList<FanSnapshot> fans = m_fans;
    for (const FanSnapshot &fan : fans) {
        if (!fan.manualControlEnabled || fan.index < 0 || fan.index >= m_smc.fanCount())
            continue;
        m_store.setBool(flagKey(fan.index), false);
        m_store.removeObjectForKey(speedKey(fan.index));
        if (m_smc.isAvailable())
            m_smc.restoreAutomaticControl(fan.index);
        reload();
    }
    if (m_smc.isAvailable())
        m_smc.restoreAutomaticControl();
    reload();
}

} // namespace norv
