#pragma once

#include "core/common/ScopedTimer.h"
#include "core/common/TimerScheduler.h"
#include "core/monitor/FanSnapshot.h"

#include <QList>
#include <QObject>

#include <memory>
#include <optional>

namespace norv {

class AppleSMCClient;
class PreferencesStore;

/**
 * Lists the fans with their speeds, forces a fan to a target speed and gives fans back to the
 * system. Manual choices are kept in the store under "fan.manual.<i>" (bool) and
 * "fan.manual.<i>.rpm" (int). Main thread only.
 */
class FanControlService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool hasFans READ hasFans NOTIFY fansChanged)
    Q_PROPERTY(bool smcAvailable READ smcAvailable NOTIFY fansChanged)

public:
    static constexpr int defaultMinRPM = 1200;
    static constexpr int defaultMaxRPM = 6000;

    /**
     * Loads once. A fan still flagged manual by a run that ended without giving it back is
     * given back now (nobody watched it since) and its stored flag and speed are cleared.
     */
    enum class Recovery { giveBackAbandonedFans, leaveFansAlone };

    /** `leaveFansAlone` is for a second, read-only process (the terminal listing) that must not
     *  take fans from a running Norv. */
    FanControlService(AppleSMCClient &smc, PreferencesStore &store, TimerScheduler &scheduler,
                      Recovery recovery = Recovery::giveBackAbandonedFans,
                      QObject *parent = nullptr);
    ~FanControlService() override;

    /** The process-wide service on the hwmon client and the standard store. Defined by the
     *  platform layer. */
    static FanControlService &shared();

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
     * Enabled: clamps the speed to the fan's range, writes it and stores flag and speed; false
     * with nothing stored when the write fails. Disabled: clears the stored keys and gives this
     * fan back to its saved mode. False for an index outside the list.
     */
    bool setManualControl(int fanIndex, bool enabled, int targetRPM);
    bool updateTargetRPM(int fanIndex, int rpm) { return setManualControl(fanIndex, true, rpm); }
    /** Gives every manual fan back, then every saved mode once more. */
    void disableAllManualControl();

    static QString flagKey(int index);
    static QString speedKey(int index);

signals:
    void fansChanged();

private:
    void giveBackAbandonedFans();

    AppleSMCClient &m_smc;
    PreferencesStore &m_store;
    TimerScheduler &m_scheduler;
    QList<FanSnapshot> m_fans;
    bool m_hasFans = false;
    std::optional<QString> m_unavailableReasonKey;
    bool m_smcAvailable = false;
    ScopedTimer m_refreshTimer;
};

} // namespace norv
