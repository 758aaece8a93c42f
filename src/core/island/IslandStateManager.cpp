/*
 * Runs the island's interaction phases as a small state machine. The presentation mode is the
 * override when one is set, and otherwise follows from the phase, with the active notification
 * filling in the notification mode. Hover delays and notification display times run as one-shot
 * scheduler timers whose ids are 0 when nothing is pending. Notifications are shown one at a time:
 * drainQueue() starts the next one only when no timer and no active entry exist, and
 * finishPresentation() returns to idle before draining again. presentationModeChanged is emitted
 * only when the derived mode actually changes.
 */
#include "core/island/IslandStateManager.h"

#include "core/base/NorvLogger.h"
#include "core/island/IslandAnimationPolicy.h"
#include "core/settings/AppConfiguration.h"

#include <cmath>

namespace norv {

IslandStateManager::IslandStateManager(TimerScheduler &scheduler,
                                       const IslandAnimationPolicy &policy,
                                       std::function<double()> defaultNotificationDuration,
                                       QObject *parent)
    : QObject(parent)
    , m_scheduler(scheduler)
    , m_policy(policy)
    , m_defaultNotificationDuration(std::move(defaultNotificationDuration))
{}

IslandStateManager::~IslandStateManager()
{
    // The timers' actions point at this object.
    if (m_hoverTimer != 0)
        m_scheduler.cancel(m_hoverTimer);
    if (m_presentationTimer != 0)
        m_scheduler.cancel(m_presentationTimer);
}

std::chrono::milliseconds IslandStateManager::delayFromSeconds(double seconds)
{
    // The cap is 30 days. Infinity becomes the cap, and zero, negative and NaN inputs give an
    // immediate timer.
    constexpr double kMaxMilliseconds = 30.0 * 24 * 3600 * 1000;
    if (!(seconds > 0))
        return std::chrono::milliseconds(0);
    // Example: 0.35 s gives 350 ms.
    const double ms = std::min(std::round(seconds * 1000), kMaxMilliseconds);
    return std::chrono::milliseconds(static_cast<qint64>(ms));
}

QList<IslandPresentationMode> IslandStateManager::notificationQueue() const
{
    QList<IslandPresentationMode> modes;
    modes.reserve(m_queue.size());
    for (const QueuedPresentation &entry : m_queue)
        modes.append(entry.mode);
    return modes;
}

IslandPresentationMode IslandStateManager::presentationMode() const
{
    if (m_override)
        return *m_override;
    return presentationModeForPhase(m_phase, m_active);
}

void IslandStateManager::setPhase(IslandInteractionPhase phase)
{
    if (phase == m_phase)
        return;
    m_phase = phase;
    emit phaseChanged(phase);
    notifyModeIfChanged();
}

void IslandStateManager::setOverride(std::optional<IslandPresentationMode> mode)
{
    if (mode == m_override)
        return;
    m_override = mode;
    emit presentationOverrideChanged();
    notifyModeIfChanged();
}

void IslandStateManager::notifyModeIfChanged()
{
    const IslandPresentationMode mode = presentationMode();
    // Comparing with the last announced mode means a phase or override change that lands on the
    // same mode emits no presentationModeChanged.
    if (mode == m_lastMode)
        return;
    m_lastMode = mode;
    emit presentationModeChanged(mode);
}

void IslandStateManager::transition(IslandInteractionPhase to)
{
    // Asking for the current phase returns here without logging.
    if (to == m_phase)
        return;
    qCInfo(NorvLogger::log(NorvLogCategory::island), "Island phase %s → %s",
           qUtf8Printable(toString(m_phase)), qUtf8Printable(toString(to)));
    setPhase(to);
}

void IslandStateManager::cancelHover()
{
    if (m_hoverTimer == 0)
        return;
    m_scheduler.cancel(m_hoverTimer);
    m_hoverTimer = 0;
}

void IslandStateManager::reset()
{
    cancelHover();
    const bool presentationWasRunning = m_presentationTimer != 0;
    if (presentationWasRunning) {
        m_scheduler.cancel(m_presentationTimer);
        m_presentationTimer = 0;
    }
    m_queue.clear();
    m_active.reset();
    // The override is cleared before the phase, so the idle phase alone decides the final mode;
    // each step emits its own signals.
    setOverride(std::nullopt);
    setPhase(IslandInteractionPhase::idle);
    // A cancelled presentation wait still ends with its completion. Running it here, after the
    // queue is empty, leaves it nothing to do but confirm idle; run later, it could cut short a
    // presentation queued after the reset.
    if (presentationWasRunning)
        finishPresentation();
}

void IslandStateManager::openFromTap()
{
    cancelHover();
    // Other phases, such as notifications or live activity, are left as they are, but a pending
    // hover timer is still cancelled.
    if (m_phase == IslandInteractionPhase::idle || m_phase == IslandInteractionPhase::hover)
        transition(IslandInteractionPhase::expanded);
}

void IslandStateManager::toggleExpanded()
{
    cancelHover();
    // During a notification this drops its override and opens expanded. The presentation timer
    // keeps running, and its completion returns to idle.
    setOverride(std::nullopt);
    transition(isUserExpanded(m_phase) ? IslandInteractionPhase::idle
                                       : IslandInteractionPhase::expanded);
}

void IslandStateManager::setExpanded(bool expanded, IslandTransitionSource)
{
    cancelHover();
    // Expanding works from any phase, but collapsing only leaves the user-driven phases.
    if (expanded) {
        transition(IslandInteractionPhase::expanded);
    } else if (m_phase == IslandInteractionPhase::hover ||
               m_phase == IslandInteractionPhase::expanded ||
               m_phase == IslandInteractionPhase::interactive) {
        transition(IslandInteractionPhase::idle);
    }
}

void IslandStateManager::hoverChanged(bool inside, bool hoverExpands)
{
    // Every call cancels the pending hover timer first, so a quick enter-then-leave never expands.
    cancelHover();
    if (!hoverExpands) {
        if (!inside && m_phase == IslandInteractionPhase::hover)
            transition(IslandInteractionPhase::idle);
        return;
    }
    if (inside) {
        if (m_phase != IslandInteractionPhase::idle)
            return;
        m_hoverTimer =
            m_scheduler.scheduleOnce(delayFromSeconds(m_policy.hoverExpandDelay()), [this] {
                // The id is cleared because the timer has fired, and the phase is checked again
                // because other events may have moved it during the delay.
                m_hoverTimer = 0;
                if (m_phase == IslandInteractionPhase::idle)
                    transition(IslandInteractionPhase::hover);
            });
    } else {
        if (m_phase != IslandInteractionPhase::hover)
            return;
        m_hoverTimer =
            m_scheduler.scheduleOnce(delayFromSeconds(m_policy.hoverCollapseDelay()), [this] {
                m_hoverTimer = 0;
                if (m_phase == IslandInteractionPhase::hover)
                    transition(IslandInteractionPhase::idle);
            });
    }
}

void IslandStateManager::enqueueNotification(IslandPresentationMode mode,
                                             std::optional<double> durationSeconds)
{
    // The default duration is read at enqueue time, not when the entry is shown.
    const double duration = durationSeconds ? *durationSeconds : m_defaultNotificationDuration();
    m_queue.append(QueuedPresentation{mode, duration});
    drainQueue();
}

void IslandStateManager::drainQueue()
{
    // Only one presentation runs at a time; later entries wait in order until finishPresentation()
    // drains again.
    if (m_presentationTimer != 0 || m_active || m_queue.isEmpty())
        return;
    const QueuedPresentation next = m_queue.takeFirst();
    // m_active is set before the override so presentationModeForPhase sees the same mode either
    // way.
    m_active = next.mode;
    setOverride(next.mode);
    transition(IslandInteractionPhase::notification);
    // An observer of the transition may have reset the manager meanwhile.
    if (m_active != next.mode || m_presentationTimer != 0)
        return;
    // Example: a duration of 4.2 s gives a 4200 ms wait.
    m_presentationTimer = m_scheduler.scheduleOnce(delayFromSeconds(next.durationSeconds), [this] {
        m_presentationTimer = 0;
        finishPresentation();
    });
}

void IslandStateManager::finishPresentation()
{
    m_presentationTimer = 0;
    m_active.reset();
    setOverride(std::nullopt);
    // Observers therefore see idle between two queued notifications before the next one moves the
    // phase back to notification.
    transition(IslandInteractionPhase::idle);
    drainQueue();
}

void IslandStateManager::showLiveActivity(bool active)
{
    // Activation takes over from any phase; deactivation only leaves liveActivity itself.
    if (active)
        transition(IslandInteractionPhase::liveActivity);
    else if (m_phase == IslandInteractionPhase::liveActivity)
        transition(IslandInteractionPhase::idle);
}

void IslandStateManager::syncMultipleActivityPhase(int activityCount)
{
    // Nothing here enters multiple; this only drops back to idle once the count falls to one or
    // zero.
    if (activityCount <= 1 && m_phase == IslandInteractionPhase::multiple)
        transition(IslandInteractionPhase::idle);
}

} // namespace norv
