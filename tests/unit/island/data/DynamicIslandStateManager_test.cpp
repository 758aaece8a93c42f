/*
 * Tests for the activity store: which activity the compact view shows, how upserts and clears
 * publish snapshots to the view model, and when the multiple-activities phase drops back to idle.
 * Each case builds a fresh IslandDataRig, whose manual clock stamps every upsert with an instant
 * the test picks.
 */
#include "unit/island/data/IslandDataFakes.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace norv;
using namespace std::chrono_literals;

namespace {

// All fields but id and kind are fixed, so cases differ only by id, kind and the instant they are
// stored at.
IslandActivity persistent(const QString &id, IslandActivityKind kind)
{
    return IslandActivity{id, kind, id, std::nullopt, QStringLiteral("x"), true, {}};
}

struct DominantCase
{
    const char *name;
    // Activities stored in this order, each with its date offset in seconds.
    QList<std::pair<IslandActivity, int>> stored;
    // When true, media activities are left out of the choice.
    bool excludingMedia;
    // nullopt means no activity should dominate at all.
    std::optional<QString> expectedID;
};

} // namespace

TEST(DynamicIslandStateManager, DominantCompactActivityFollowsKindPriorityThenLatestDate)
{
    const IslandActivity mic = persistent(QStringLiteral("mic"), IslandActivityKind::microphone);
    const IslandActivity media = persistent(QStringLiteral("media"), IslandActivityKind::media);
    const IslandActivity cam = persistent(QStringLiteral("cam"), IslandActivityKind::camera);
    const IslandActivity cam2 = persistent(QStringLiteral("cam2"), IslandActivityKind::camera);
    const IslandActivity dev = persistent(QStringLiteral("dev"), IslandActivityKind::audioDevice);
    const IslandActivity note =
        persistent(QStringLiteral("note"), IslandActivityKind::notification);
    // The rows pin the ranking: media beats microphone whatever the dates, camera beats audio
    // device, within one kind the later activation wins, and equal dates go to the one stored
    // first. For example, mic at 0 s and media at 5 s gives media, but with media excluded gives
    // mic.
    const std::vector<DominantCase> cases{
        {"mic older, media newer", {{mic, 0}, {media, 5}}, false, QStringLiteral("media")},
        {"mic older, media newer, media excluded",
         {{mic, 0}, {media, 5}},
         true,
         QStringLiteral("mic")},
        {"media older still wins over mic", {{media, 0}, {mic, 5}}, false, QStringLiteral("media")},
        {"only media, excluded", {{media, 0}}, true, std::nullopt},
        {"camera beats audio device", {{dev, 9}, {cam, 0}}, true, QStringLiteral("cam")},
        {"latest of one kind", {{cam, 0}, {cam2, 3}}, false, QStringLiteral("cam2")},
        {"equal dates: first stored", {{cam2, 0}, {cam, 0}}, false, QStringLiteral("cam2")},
        {"notification never dominates", {{note, 9}}, false, std::nullopt},
        {"nothing", {}, false, std::nullopt},
    };
    for (const DominantCase &c : cases) {
        test::IslandDataRig rig;
        const QDateTime start = rig.clock.now();
        for (const auto &[activity, offset] : c.stored) {
            // Each upsert is stamped with the clock at that moment, turning the offsets into
            // activation dates.
            rig.clock.set(start.addSecs(offset));
            rig.store->upsertPersistent(activity);
        }
        const std::optional<IslandActivity> dominant =
            rig.store->dominantCompactActivity(c.excludingMedia);
        // Compares ids only, mapping an empty result to nullopt so the "nothing" rows can match.
        EXPECT_EQ(dominant ? std::optional(dominant->id) : std::nullopt, c.expectedID) << c.name;
    }
}

TEST(DynamicIslandStateManager, UpsertReplacesInPlaceStampsNowAndPublishesOnlyChanges)
{
    test::IslandDataRig rig;
    // Each upsert that changes something is expected to publish exactly one snapshot.
    QSignalSpy snapshots(&rig.viewModel, &IslandSystemEventViewModel::snapshotChanged);
    const IslandActivity mic =
        persistent(islandActivityID::microphone(), IslandActivityKind::microphone);
    const IslandActivity media = persistent(islandActivityID::media(), IslandActivityKind::media);

    rig.store->upsertPersistent(mic);
    rig.store->upsertPersistent(media);
    EXPECT_EQ(snapshots.count(), 2);
    EXPECT_TRUE(rig.viewModel.snapshot().microphoneActive);
    EXPECT_FALSE(rig.viewModel.snapshot().cameraActive);

    // Same activity at the same instant: nothing new to publish.
    rig.store->upsertPersistent(mic);
    EXPECT_EQ(snapshots.count(), 2);

    // Moving the clock makes the next upsert differ by its activation stamp as well as its title.
    rig.clock.advance(2s);
    IslandActivity renamed = mic;
    renamed.title = QStringLiteral("renamed");
    rig.store->upsertPersistent(renamed);
    ASSERT_EQ(rig.activities().size(), 2);
    EXPECT_EQ(rig.activities()[0].title, QStringLiteral("renamed")); // kept its place
    // The stamp is the new clock time, 2 s after the first upsert, not the original activation.
    EXPECT_EQ(rig.activities()[0].activatedAt, rig.clock.now());
    EXPECT_EQ(snapshots.count(), 3);

    // Clearing an id that is not there changes nothing.
    rig.store->upsertPersistent(std::nullopt, islandActivityID::camera());
    EXPECT_EQ(snapshots.count(), 3);

    // Clearing by id removes the microphone and leaves media as the only activity.
    rig.store->upsertPersistent(std::nullopt, islandActivityID::microphone());
    EXPECT_FALSE(rig.viewModel.snapshot().microphoneActive);
    EXPECT_EQ(rig.viewModel.snapshot().activities.size(), 1);

    // Transient activities live apart from the persistent list and are shown and dismissed on
    // their own.
    rig.store->showTransient(islandActivities::notification(QStringLiteral("t"), QString()));
    ASSERT_TRUE(rig.viewModel.snapshot().transient);
    rig.store->dismissTransient();
    EXPECT_FALSE(rig.viewModel.snapshot().transient);
}

TEST(DynamicIslandStateManager, MultiplePhaseEndsWhenActivitiesDropToOneOrAreCleared)
{
    test::IslandDataRig rig;
    rig.store->upsertPersistent(
        persistent(islandActivityID::microphone(), IslandActivityKind::microphone));
    rig.store->upsertPersistent(persistent(islandActivityID::media(), IslandActivityKind::media));
    // The phase is forced directly, so the test controls what the store must later end.
    rig.interaction->transition(IslandInteractionPhase::multiple);
    // A clear without a new activity only publishes; the next report re-checks.
    rig.store->upsertPersistent(std::nullopt, islandActivityID::media());
    EXPECT_EQ(rig.interaction->phase(), IslandInteractionPhase::multiple);
    // After the clear only one activity remains, so this report is expected to bring the phase
    // back to idle.
    rig.store->upsertPersistent(
        persistent(islandActivityID::microphone(), IslandActivityKind::microphone));
    EXPECT_EQ(rig.interaction->phase(), IslandInteractionPhase::idle);

    rig.store->upsertPersistent(persistent(islandActivityID::media(), IslandActivityKind::media));
    rig.interaction->transition(IslandInteractionPhase::multiple);
    // Unlike a clear by id, removing by kind and clearing all system activities are expected to
    // end the phase at once.
    rig.store->removeActivities(IslandActivityKind::media);
    EXPECT_EQ(rig.interaction->phase(), IslandInteractionPhase::idle);

    rig.store->upsertPersistent(persistent(islandActivityID::media(), IslandActivityKind::media));
    rig.interaction->transition(IslandInteractionPhase::multiple);
    rig.store->clearSystemActivities();
    EXPECT_EQ(rig.interaction->phase(), IslandInteractionPhase::idle);
    // After a full clear the published snapshot equals the empty one.
    EXPECT_EQ(rig.viewModel.snapshot(), SystemEventSnapshot::empty());
}
