#pragma once

#include "core/base/ScopedTimer.h"
#include "core/base/TimerScheduler.h"
#include "core/monitor/FanSnapshot.h"

#include <QHash>
#include <QList>
#include <QObject>

#include <memory>
#include <optional>

namespace norv {

class DiagnosticsSink;
class HardwareSensors;
class PreferencesStore;

/**
 * Lists the fans with their speeds, forces a fan to a speed and gives fans back to the system.
 * Manual choices are kept in the store under "fan.manual.<i>" (bool) with "fan.manual.<i>.rpm"
 * (int, RPM fans) or "fan.manual.<i>.duty" (int 1..255, PWM fans). Main thread only.
 *
 * An RPM fan (a target the hardware holds) is set between its own minimum and maximum, used only
 * when both are non-zero and ordered. A PWM fan is set by duty, never below its floor: the larger
 * of 30 % and the duty measured when the fan last reported its lowest non-zero speed in this run.
 * Nothing is ever written that would stop a fan.
 */
class FanControlService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool hasFans READ hasFans NOTIFY fansChanged)
    Q_PROPERTY(bool smcAvailable READ smcAvailable NOTIFY fansChanged)

public:
    static constexpr int defaultMinRPM = 1200;
    static constexpr int defaultMaxRPM = 6000;
    /** 30 % of full duty, rounded up. */
    static constexpr int safeMinimumDuty = 77;

    /**
     * Loads once. A fan still flagged manual by a run that ended without giving it back is
     * given back now (nobody watched it since) and its stored flag and speed are cleared.
     */
    enum class Recovery { giveBackAbandonedFans, leaveFansAlone };

    /** `leaveFansAlone` is for a second, read-only process (the terminal listing) that must not
     *  take fans from a running Norv. */
    /** `diagnostics` hears of fans given back at start, and of those that could not be. */
    FanControlService(HardwareSensors &smc, PreferencesStore &store, TimerScheduler &scheduler,
                      Recovery recovery = Recovery::giveBackAbandonedFans,
                      DiagnosticsSink *diagnostics = nullptr, QObject *parent = nullptr);
    ~FanControlService() override;

    QList<FanSnapshot> fans() const { return m_fans; }
    bool hasFans() const { return m_hasFans; }
    std::optional<QString> unavailableReasonKey() const { return m_unavailableReasonKey; }
    bool smcAvailable() const { return m_smcAvailable; }

    /** Re-reads every fan; notifies only when something changed. */
    void reload();
    void startRefreshing(double intervalSeconds);
    void stopRefreshing();
    bool isRefreshing() const { return m_refreshTimer.isActive(); }

    /**
     * Enabled: an RPM fan gets the speed clamped to its range; a PWM fan gets the duty that the
     * speed maps to through its current speed and duty (its current duty exactly when the speed
     * is its current speed), clamped to its floor and full duty. The value is written and flag
     * and value are stored; false with nothing stored when the write fails or the fan cannot be
     * controlled. Disabled: clears the stored keys and gives this fan back to its saved mode.
     * False for an index outside the list.
     */
    bool setManualControl(int fanIndex, bool enabled, int targetRPM);
    bool updateTargetRPM(int fanIndex, int rpm) { return setManualControl(fanIndex, true, rpm); }
    /** A PWM fan only: takes it under manual control at `duty` (0..255), raised to its floor. */
    bool setManualDuty(int fanIndex, int duty);
    /** Takes the fan under manual control at the speed it runs at now: a PWM fan keeps its
     *  current duty exactly (raised to its floor), an RPM fan its target, else its speed. */
    bool keepCurrentSpeed(int fanIndex);
    /** Gives every manual fan back, then every saved mode once more. */
    void disableAllManualControl();

    static QString flagKey(int index);
    static QString speedKey(int index);
    static QString dutyKey(int index);
    /** The duty a PWM fan gets for a request in RPM (see `setManualControl`). */
    static int dutyForRPM(const FanSnapshot &fan, int rpm);

signals:
    void fansChanged();

private:
    /** The non-zero speed a fan was seen at its slowest, and the duty it had then. */
    struct LowestSpeed
    {
        int rpm = 0;
        int duty = 0;
    };

    void giveBackAbandonedFans();
    void forgetManual(int index);
    bool applyDuty(int fanIndex, int duty);
    /** Tells the in-app log that the hardware refused a manual setting of the fan. */
    void reportRefused(int fanIndex);
    FanSnapshot readFan(int index);

    HardwareSensors &m_smc;
    PreferencesStore &m_store;
    TimerScheduler &m_scheduler;
    DiagnosticsSink *const m_diagnostics;
    QList<FanSnapshot> m_fans;
    bool m_hasFans = false;
    std::optional<QString> m_unavailableReasonKey;
    bool m_smcAvailable = false;
    ScopedTimer m_refreshTimer;
    QHash<int, LowestSpeed> m_lowest;
};

} // namespace norv
