/*
 * Holds the persistent activity list and the single banner. Each mutator builds a new value and
 * passes it to setPersistent or setBanner, which emit only on a real change. Then publish()
 * rebuilds a SystemEventSnapshot for the view model. Mutators that can add activities also call
 * syncMultiple() so the interaction re-evaluates its multiple phase from the count.
 */
#include "core/island/data/events/DynamicIslandStateManager.h"

#include "core/base/Clock.h"
#include "core/island/IslandStateManager.h"
#include "core/island/data/events/IslandSystemEventViewModel.h"
#include "core/island/data/events/SystemEventSnapshot.h"

namespace norv {

DynamicIslandStateManager::DynamicIslandStateManager(IslandSystemEventViewModel &viewModel,
                                                     IslandStateManager &interaction, Clock &clock,
                                                     QObject *parent)
    : QObject(parent)
    , m_viewModel(viewModel)
    , m_interaction(interaction)
    , m_clock(clock)
{}

void DynamicIslandStateManager::upsertPersistent(const std::optional<IslandActivity> &activity,
                                                 const std::optional<QString> &clearID)
{
    // Works on a copy so setPersistent can compare it with the stored list.
    QList<IslandActivity> list = m_persistent;
    if (clearID)
        list.removeIf([&](const IslandActivity &a) { return a.id == *clearID; });
    // A pure clear publishes but skips syncMultiple().
    if (!activity) {
        setPersistent(std::move(list));
        publish();
        return;
    }
    IslandActivity stamped = *activity;
    // Restamping on every report makes a re-reported activity the newest of its kind for
    // dominantCompactActivity. Unless the clock returns the same time, it also makes the list
    // differ, so the signal fires.
    stamped.activatedAt = m_clock.now();
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const IslandActivity &a) { return a.id == stamped.id; });
    // Replacing in place keeps the position that sortedActivities() returns.
    if (it != list.end())
        *it = stamped;
    else
        list.append(stamped);
    setPersistent(std::move(list));
    publish();
    syncMultiple();
}

void DynamicIslandStateManager::removeActivities(IslandActivityKind kind)
{
    QList<IslandActivity> list = m_persistent;
    list.removeIf([&](const IslandActivity &a) { return a.kind == kind; });
    setPersistent(std::move(list));
    publish();
    syncMultiple();
}

void DynamicIslandStateManager::showTransient(const IslandActivity &activity)
{
    setBanner(activity);
    publish();
    syncMultiple();
}

void DynamicIslandStateManager::dismissTransient()
{
    setBanner(std::nullopt);
    publish();
}

void DynamicIslandStateManager::clearSystemActivities()
{
    // The multiple phase goes straight to idle here instead of being re-counted.
    setPersistent({});
    setBanner(std::nullopt);
    publish();
    if (m_interaction.phase() == IslandInteractionPhase::multiple)
        m_interaction.transition(IslandInteractionPhase::idle);
}

std::optional<IslandActivity>
DynamicIslandStateManager::dominantCompactActivity(bool excludingMedia) const
{
    static const QList<IslandActivityKind> withMedia{
        IslandActivityKind::media, IslandActivityKind::microphone, IslandActivityKind::camera,
        IslandActivityKind::audioDevice};
    static const QList<IslandActivityKind> withoutMedia{IslandActivityKind::microphone,
                                                        IslandActivityKind::camera,
                                                        IslandActivityKind::audioDevice};
    // Kind order outranks time. For example, a microphone stamped 10:05 beats a camera stamped
    // 10:10 because microphone is checked first.
    for (IslandActivityKind kind : excludingMedia ? withoutMedia : withMedia) {
        const IslandActivity *best = nullptr;
        for (const IslandActivity &activity : m_persistent) {
            if (activity.kind != kind)
                continue;
            // Strict greater keeps the first stored on equal stamps.
            if (!best || activity.activatedAt > best->activatedAt)
                best = &activity;
        }
        if (best)
            return *best;
    }
    return std::nullopt;
}

void DynamicIslandStateManager::setPersistent(QList<IslandActivity> list)
{
    // The comparison includes activatedAt.
    if (list == m_persistent)
        return;
    m_persistent = std::move(list);
    emit persistentActivitiesChanged();
}

void DynamicIslandStateManager::setBanner(std::optional<IslandActivity> banner)
{
    if (banner == m_banner)
        return;
    m_banner = std::move(banner);
    emit transientBannerChanged();
}

void DynamicIslandStateManager::publish()
{
    SystemEventSnapshot snapshot;
    for (const IslandActivity &activity : m_persistent) {
        // The flags are ORed, so one activity of the kind sets them.
        snapshot.microphoneActive |= activity.kind == IslandActivityKind::microphone;
        snapshot.cameraActive |= activity.kind == IslandActivityKind::camera;
    }
    snapshot.activities = m_persistent;
    snapshot.transient = m_banner;
    // The view model drops an identical snapshot, so a no-op change emits nothing there.
    m_viewModel.setSnapshot(snapshot);
}

void DynamicIslandStateManager::syncMultiple()
{
    // Only the persistent count is passed; the banner is not counted.
    m_interaction.syncMultipleActivityPhase(int(m_persistent.size()));
}

} // namespace norv
