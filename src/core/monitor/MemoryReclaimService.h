#pragma once

#include "core/base/ScopedTimer.h"
#include "core/base/TimerScheduler.h"
#include "core/monitor/MemoryReclaimPolicy.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace norv {

class Clock;
class DiagnosticsSink;
class MemoryReclaimExecutor;

/**
 * Frees memory on demand, on a repeating timer, or when a monitor sample crosses the threshold
 * (at most once per 60 s on that path). A reclaim measures used memory before and after with a
 * monitor sample and records the difference, together with what the session's cgroup released
 * by the system tool's own measure. Main thread only; the system tool runs elsewhere.
 */
class MemoryReclaimService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isReclaiming READ isReclaiming NOTIFY isReclaimingChanged)

public:
    using SettingsProvider = std::function<MemoryReclaimSettings()>;
    using FinishHandler = std::function<void(const MemoryReclaimResult &)>;

    /** How a reclaim measures memory: take a monitor sample, and read the current figures. */
    struct MemorySampler
    {
        std::function<void()> refresh;
        std::function<MemorySnapshot()> memory;
    };

    static constexpr double minSpacingBetweenAutoReclaims = 60.0;

    /** `diagnostics` hears of every reclaim's result. */
    MemoryReclaimService(MemoryReclaimExecutor &executor, MemorySampler sampler,
                         TimerScheduler &scheduler, const Clock &clock,
                         DiagnosticsSink *diagnostics = nullptr, QObject *parent = nullptr);
    ~MemoryReclaimService() override;

    /** Until replaced: enabled, automatic off, 15 min, percent, 80 %, 12 GiB, notify on. */
    static MemoryReclaimSettings builtInSettings();

    void setSettingsProvider(SettingsProvider provider)
    {
        m_settingsProvider = std::move(provider);
    }
    MemoryReclaimSettings settings() const { return m_settingsProvider(); }
    /** Called on the main thread once per completed reclaim. */
    void setOnReclaimFinished(FinishHandler handler) { m_onReclaimFinished = std::move(handler); }

    bool isReclaiming() const { return m_isReclaiming; }
    std::optional<MemoryReclaimResult> lastResult() const { return m_lastResult; }
    std::optional<QDateTime> lastAutomaticReclaimDate() const { return m_lastAutomaticReclaimDate; }

    /** Drops the repeating timer; with `enabled` and a positive interval schedules a new one
     *  whose ticks start a non-forced automatic reclaim. */
    void syncAutoTimer(bool enabled, qint64 intervalMinutes);
    bool hasAutoTimer() const { return m_autoTimer.isActive(); }

    /** After every monitor sample: starts a forced automatic reclaim when the settings allow it,
     *  the figures are over threshold and the last automatic reclaim ended 60 s ago or more. */
    void evaluateThreshold(const MemorySnapshot &memory);

    /** A forced reclaim; `done` gets lastResult afterwards (the previous one, or nothing, when
     *  the reclaim did not run). `done` is always called on the main thread, possibly at once. */
    void reclaimNow(bool triggeredByUser,
                    std::function<void(std::optional<MemoryReclaimResult>)> done = {});

signals:
    void isReclaimingChanged();
    void lastResultChanged();

private:
    /** The scheduler's monotonic time in seconds. */
    double monotonicSeconds() const;
    /** Returns false when the reclaim did not start (then `done` is not called). */
    bool startReclaim(bool force, bool triggeredByUser, std::optional<MemorySnapshot> snapshot,
                      std::function<void()> done);
    void setReclaiming(bool value);
    void reportResult(const MemoryReclaimResult &result) const;

    MemoryReclaimExecutor &m_executor;
    MemorySampler m_sampler;
    TimerScheduler &m_scheduler;
    const Clock &m_clock;
    DiagnosticsSink *const m_diagnostics;
    SettingsProvider m_settingsProvider;
    FinishHandler m_onReclaimFinished;
    bool m_isReclaiming = false;
    std::optional<MemoryReclaimResult> m_lastResult;
    std::optional<QDateTime> m_lastAutomaticReclaimDate;
    /** Monotonic seconds at the end of the last automatic reclaim. */
    std::optional<double> m_lastThresholdReclaimTime;
    ScopedTimer m_autoTimer;
};

} // namespace norv
