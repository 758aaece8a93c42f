#pragma once

#include "core/base/TimerScheduler.h"
#include "core/island/IslandInteractionPhase.h"
#include "core/island/IslandPresentationMode.h"
#include "core/island/IslandTransitionSource.h"

#include <QList>
#include <QObject>

#include <functional>
#include <optional>

namespace norv {

class IslandAnimationPolicy;

/**
 * What the island is doing: resting, peeking under the pointer, opened by the user, or briefly
 * presenting an event. Its phase, and a presentation forced while a timed presentation runs,
 * give the island's presentationMode(), which sizes and fills the island.
 *
 * Hover delays and presentation durations run on the injected TimerScheduler; a phase change
 * is logged in the island category as "Island phase <old> → <new>" (never for a same-phase
 * transition). Signals fire only on real changes. Main thread only.
 */
class IslandStateManager : public QObject
{
    Q_OBJECT

public:
    /**
     * `policy` gives the hover delays at the moment each delay starts;
     * `defaultNotificationDuration` returns the applied notification duration in seconds.
     * Both must outlive the manager.
     */
    IslandStateManager(TimerScheduler &scheduler, const IslandAnimationPolicy &policy,
                       std::function<double()> defaultNotificationDuration,
                       QObject *parent = nullptr);
    ~IslandStateManager() override;

    IslandInteractionPhase phase() const { return m_phase; }
    /** The mode forced while a timed presentation runs. */
    std::optional<IslandPresentationMode> presentationOverride() const { return m_override; }
    /** The presentation being shown, if any. */
    std::optional<IslandPresentationMode> activeNotification() const { return m_active; }
    /** Waiting presentations, first in first out. */
    QList<IslandPresentationMode> notificationQueue() const;
    /** The override when set, else the phase's own mode. */
    IslandPresentationMode presentationMode() const;
    /** The user has the island open (expanded or interactive). */
    bool isExpanded() const { return isUserExpanded(m_phase); }
    /** A hover peek or hover collapse is waiting for its delay. */
    bool hasPendingHover() const { return m_hoverTimer != 0; }

    /**
     * Back to rest at once: cancels the hover delay and the running presentation, empties the
     * queue and sets the phase to idle without a log line. A cancelled presentation still
     * completes, right away and after the queue is emptied, so it cannot start another.
     */
    void reset();
    /** A click: idle or hover become expanded; other phases are left alone. */
    void openFromTap();
    /** Closes a user-expanded island, otherwise expands it (also over a presentation, whose
     *  forced mode is dropped; its timer still ends in idle). */
    void toggleExpanded();
    /** true expands from any phase; false closes hover, expanded or interactive only. */
    void setExpanded(bool expanded, IslandTransitionSource source);
    /**
     * The pointer entered (`inside`) or left the island. With `hoverExpands` an idle island
     * peeks after hoverExpandDelay and a peeking island closes hoverCollapseDelay after the
     * pointer left, unless the pointer comes back first. Without it, leaving closes a peek at
     * once. Hover never interrupts any other phase.
     */
    void hoverChanged(bool inside, bool hoverExpands);
    /**
     * Queues a timed presentation of `mode` for `durationSeconds` (the applied notification
     * duration when absent). Presentations run one at a time in queue order, each for its own
     * duration, from any phase; each ends in idle.
     */
    void enqueueNotification(IslandPresentationMode mode,
                             std::optional<double> durationSeconds = std::nullopt);
    /** true enters liveActivity from any phase; false leaves liveActivity only. */
    void showLiveActivity(bool active);
    /** With one activity or none, a multiple phase returns to idle. */
    void syncMultipleActivityPhase(int activityCount);

    /** The transition rule: a different phase is logged, then set; the same phase is a no-op. */
    void transition(IslandInteractionPhase to);

    /** Seconds to milliseconds for the scheduler: not-a-number and negatives give 0, and very
     *  long times are capped at 30 days. */
    static std::chrono::milliseconds delayFromSeconds(double seconds);

signals:
    void phaseChanged(IslandInteractionPhase phase);
    void presentationOverrideChanged();
    void presentationModeChanged(IslandPresentationMode mode);

private:
    struct QueuedPresentation
    {
        IslandPresentationMode mode;
        double durationSeconds;
    };

    void setPhase(IslandInteractionPhase phase);
    void setOverride(std::optional<IslandPresentationMode> mode);
    void notifyModeIfChanged();
    void cancelHover();
    void drainQueue();
    void finishPresentation();

    TimerScheduler &m_scheduler;
    const IslandAnimationPolicy &m_policy;
    std::function<double()> m_defaultNotificationDuration;

    IslandInteractionPhase m_phase = IslandInteractionPhase::idle;
    std::optional<IslandPresentationMode> m_override;
    std::optional<IslandPresentationMode> m_active;
    QList<QueuedPresentation> m_queue;
    TimerScheduler::TimerId m_hoverTimer = 0;
    TimerScheduler::TimerId m_presentationTimer = 0;
    IslandPresentationMode m_lastMode = IslandPresentationMode::idle;
};

} // namespace norv
