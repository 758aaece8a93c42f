/*
 * Runs memory reclaims through the executor and records what each one achieved. reclaimNow, the
 * repeating timer and evaluateThreshold all lead to startReclaim. The timer passes force false, so
 * startReclaim checks the settings and threshold itself; the other two force the start.
 * startReclaim takes a sample, hands off to the executor, and in its callback samples again,
 * builds and stores the result, reports it, emits the signals and then clears the reclaiming flag.
 * Settings come from the provider on every call, so a changed provider takes effect at once.
 */
#include "core/monitor/MemoryReclaimService.h"

#include "core/base/Clock.h"
#include "core/diagnostics/DiagnosticsSink.h"
#include "core/monitor/MemoryReclaimExecutor.h"

#include <QPointer>

#include <algorithm>

namespace norv {

MemoryReclaimService::MemoryReclaimService(MemoryReclaimExecutor &executor, MemorySampler sampler,
                                           TimerScheduler &scheduler, const Clock &clock,
                                           DiagnosticsSink *diagnostics, QObject *parent)
    : QObject(parent)
    , m_executor(executor)
    , m_sampler(std::move(sampler))
    , m_scheduler(scheduler)
    , m_clock(clock)
    , m_diagnostics(diagnostics)
    , m_settingsProvider(&MemoryReclaimService::builtInSettings)
{}

MemoryReclaimService::~MemoryReclaimService() = default;

void MemoryReclaimService::reportResult(const MemoryReclaimResult &result) const
{
    // The suffix selects one of two keys, "diag.event.reclaimFinished.user" or
    // "diag.event.reclaimFinished.auto".
    const QString by = result.triggeredByUser ? QStringLiteral("user") : QStringLiteral("auto");
    switch (result.status) {
    case MemoryReclaimStatus::released:
    case MemoryReclaimStatus::nothingReleased:
        m_diagnostics->report(DiagnosticsLevel::info, NorvLogCategory::monitor,
                              QStringLiteral("diag.event.reclaimFinished.") + by,
                              {diagnosticsBytes(result.releasedBytes)});
        return;
    // Both unsupported statuses share one warning, which carries no byte figure.
    case MemoryReclaimStatus::noCgroupV2:
    case MemoryReclaimStatus::noReclaimInterface:
        m_diagnostics->report(DiagnosticsLevel::warning, NorvLogCategory::monitor,
                              QStringLiteral("diag.event.reclaimUnsupported"));
        return;
    case MemoryReclaimStatus::failed:
        m_diagnostics->report(DiagnosticsLevel::error, NorvLogCategory::monitor,
                              QStringLiteral("diag.event.reclaimFailed"));
        return;
    }
}

MemoryReclaimSettings MemoryReclaimService::builtInSettings()
{
    MemoryReclaimSettings s;
    s.reclaimEnabled = true;
    s.autoReclaimEnabled = false;
    s.intervalMinutes = 15;
    s.thresholdUnit = MemoryThresholdUnit::percent;
    s.thresholdPercent = 80;
    s.thresholdGigabytes = 12;
    s.notifyOnReclaim = true;
    return s;
}

void MemoryReclaimService::setReclaiming(bool value)
{
    // Emits only on a real change, so repeated calls with the same value stay silent.
    if (m_isReclaiming == value)
        return;
    m_isReclaiming = value;
    emit isReclaimingChanged();
}

void MemoryReclaimService::syncAutoTimer(bool enabled, qint64 intervalMinutes)
{
    // Dropping the old timer first means a second call replaces the timer instead of adding one;
    // when disabled or with an interval of 0 or less, no timer remains.
    m_autoTimer.reset();
    if (!enabled || intervalMinutes <= 0)
        return;
    // A tick that fires after the service is gone does nothing.
    QPointer<MemoryReclaimService> self(this);
    // Minutes become seconds: an interval of 15 ticks every 900 s.
    m_autoTimer = ScopedTimer::repeating(m_scheduler, double(intervalMinutes) * 60.0, [self] {
        if (self)
            self->startReclaim(false, false, std::nullopt, {});
    });
}

double MemoryReclaimService::monotonicSeconds() const
{
    // The count is divided by 1000, so milliseconds become seconds: 90500 gives 90.5.
    return double(m_scheduler.monotonicNow().count()) / 1000.0;
}

void MemoryReclaimService::evaluateThreshold(const MemorySnapshot &memory)
{
    const MemoryReclaimSettings s = m_settingsProvider();
    if (!s.reclaimEnabled || !s.autoReclaimEnabled)
        return;
    if (!MemoryReclaimPolicy::overThreshold(s, memory))
        return;
    // Spacing counts from the end of the last automatic reclaim, timer ones included: if one ended
    // at 100 s, a sample at 150 s is skipped and one at 160 s may start.
    if (m_lastThresholdReclaimTime &&
        monotonicSeconds() - *m_lastThresholdReclaimTime < minSpacingBetweenAutoReclaims)
        return;
    // Forced, because this very sample was just checked against the settings.
    startReclaim(true, false, memory, {});
}

void MemoryReclaimService::reclaimNow(bool triggeredByUser,
                                      std::function<void(std::optional<MemoryReclaimResult>)> done)
{
    QPointer<MemoryReclaimService> self(this);
    // After the reclaim the wrapper passes on m_lastResult, and it does nothing if the service is
    // gone by then.
    const bool started = startReclaim(true, triggeredByUser, std::nullopt, [self, done] {
        if (done && self)
            done(self->m_lastResult);
    });
    // When nothing started, `done` gets the previous result at once, or nothing if no reclaim has
    // finished yet.
    if (!started && done)
        done(m_lastResult);
}

bool MemoryReclaimService::startReclaim(bool force, bool triggeredByUser,
                                        std::optional<MemorySnapshot> snapshot,
                                        std::function<void()> done)
{
    const MemoryReclaimSettings s = m_settingsProvider();
    if (!s.reclaimEnabled)
        return false;
    if (!force) {
        // The timer path passes no snapshot, so it reads the current figures here.
        const MemorySnapshot memory = snapshot ? *snapshot : m_sampler.memory();
        if (!s.autoReclaimEnabled || !MemoryReclaimPolicy::overThreshold(s, memory))
            return false;
    }
    // A request made while a reclaim runs is refused, not queued.
    if (m_isReclaiming)
        return false;
    setReclaiming(true);

    // Taking a fresh sample first makes "before" describe the moment the reclaim starts.
    m_sampler.refresh();
    const quint64 before = m_sampler.memory().usedBytes;

    QPointer<MemoryReclaimService> self(this);
    m_executor.reclaimInactiveMemory(
        [self, before, triggeredByUser, done](MemoryReclaimOutcome outcome) {
            // The service may be destroyed while the system tool runs; the callback then does
            // nothing.
            if (!self)
                return;
            self->m_sampler.refresh();
            const quint64 after = self->m_sampler.memory().usedBytes;

            MemoryReclaimResult result;
            result.status = outcome.status;
            // Only a status that ran carries a measurement, and a negative figure becomes 0.
            result.releasedBytes = result.ran() ? std::max<qint64>(outcome.releasedBytes, 0) : 0;
            // The subtraction runs only when used memory fell, because an unsigned difference
            // would wrap: 6 GiB before and 5 GiB after gives 1 GiB, but 5 before and 6 after gives
            // 0.
            result.reclaimedBytes = result.ran() && before > after ? qint64(before - after) : 0;
            result.usedBeforeBytes = before;
            result.usedAfterBytes = after;
            result.triggeredByUser = triggeredByUser;
            result.timestamp = self->m_clock.now();

            self->m_lastResult = result;
            // Only automatic reclaims move the automatic date and the spacing clock, so a user
            // reclaim does not delay the next threshold reclaim.
            if (!triggeredByUser) {
                self->m_lastAutomaticReclaimDate = result.timestamp;
                self->m_lastThresholdReclaimTime = self->monotonicSeconds();
            }
            if (self->m_diagnostics)
                self->reportResult(result);
            emit self->lastResultChanged();
            if (self->m_onReclaimFinished)
                self->m_onReclaimFinished(result);
            // The finish handler may destroy the service, so `self` is checked again.
            if (!self)
                return;
            // The flag clears only after the result is stored and announced, so a reclaim started
            // from a handler of lastResultChanged or the finish handler is refused.
            self->setReclaiming(false);
            if (done)
                done();
        });
    return true;
}

} // namespace norv
