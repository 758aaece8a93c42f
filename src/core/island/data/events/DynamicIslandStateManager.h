#pragma once

#include "core/island/data/events/IslandActivity.h"

#include <QList>
#include <QObject>

#include <optional>

namespace norv {

class Clock;
class IslandStateManager;
class IslandSystemEventViewModel;

/**
 * The activity store: the persistent activities (shown while their condition lasts) and one
 * transient banner (shown once). Every change publishes a SystemEventSnapshot to the view model,
 * which passes it on only when it differs. Changes of the activity count re-check the
 * interaction's multiple phase. Main thread only.
 */
class DynamicIslandStateManager : public QObject
{
    Q_OBJECT

public:
    /** All three must outlive the store; `clock` stamps activatedAt. */
    DynamicIslandStateManager(IslandSystemEventViewModel &viewModel,
                              IslandStateManager &interaction, Clock &clock,
                              QObject *parent = nullptr);

    QList<IslandActivity> persistentActivities() const { return m_persistent; }
    std::optional<IslandActivity> transientBanner() const { return m_banner; }

    /**
     * Removes every persistent activity with `clearID` when given; then, with an activity, a
     * copy stamped now replaces the one with the same id in place (or is appended) and the
     * multiple phase is re-checked. Publishes in both cases.
     */
    void upsertPersistent(const std::optional<IslandActivity> &activity,
                          const std::optional<QString> &clearID = std::nullopt);
    /** Removes every persistent activity of `kind`, publishes, re-checks the multiple phase. */
    void removeActivities(IslandActivityKind kind);
    /** Sets the banner, publishes, re-checks the multiple phase. */
    void showTransient(const IslandActivity &activity);
    /** Clears the banner and publishes. */
    void dismissTransient();
    /** Empties the list and the banner, publishes; a multiple phase returns to idle. */
    void clearSystemActivities();

    /** The persistent activities in their stored order. */
    QList<IslandActivity> sortedActivities() const { return m_persistent; }
    /**
     * The activity that fills the compact island: the first kind present in the order media,
     * microphone, camera, audioDevice (media left out when `excludingMedia`), and of that kind
     * the latest activatedAt (the first stored on equal dates). Banners and notifications never
     * dominate.
     */
    std::optional<IslandActivity> dominantCompactActivity(bool excludingMedia) const;

signals:
    void persistentActivitiesChanged();
    void transientBannerChanged();

private:
    void setPersistent(QList<IslandActivity> list);
    void setBanner(std::optional<IslandActivity> banner);
    void publish();
    void syncMultiple();

    IslandSystemEventViewModel &m_viewModel;
    IslandStateManager &m_interaction;
    Clock &m_clock;
    QList<IslandActivity> m_persistent;
    std::optional<IslandActivity> m_banner;
};

} // namespace norv
