/*
 * Drives NowPlayingMonitor with a FakeReader for polls, a decode function and a ManualScheduler
 * for time. It checks when the monitor polls, which adapter updates it publishes and how cover
 * decodes are scheduled. The monitor polls at creation and again 1.5 s later while no adapter
 * title is shown; an adapter update takes over and adapterStalled hands control back to polling.
 * Covers are decoded either inline or through a worker hook that the tests complete by hand. The
 * file also checks the restart backoff and arguments of IslandMediaRemoteStream and the key-press
 * fallback of IslandMediaTransport.
 */
#include "core/island/data/media/IslandMediaRemoteStream.h"
#include "core/island/data/media/IslandMediaTransport.h"
#include "core/island/data/media/NowPlayingMonitor.h"
#include "support/ManualTime.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace norv;
using namespace std::chrono_literals;

namespace {

/** Answers polls when the test says so. */
class FakeReader final : public NowPlayingReader
{
public:
    // Counts the poll and keeps only the latest callback, so the monitor's read stays outstanding
    // until the test calls answer.
    void read(std::function<void(NowPlayingSnapshot)> done) override
    {
        ++reads;
        pending = std::move(done);
    }
    // The callback is moved out and pending is cleared before it runs, so a callback that starts a
    // new read can store its own callback without it being wiped. An answer with nothing pending
    // does nothing.
    void answer(NowPlayingSnapshot snapshot)
    {
        auto done = std::move(pending);
        pending = nullptr;
        if (done)
            done(snapshot);
    }
    std::function<void(NowPlayingSnapshot)> pending;
    int reads = 0;
};

// Builds an adapter update with only the fields these tests vary; artist and artworkPath stay
// unset.
MediaStreamUpdate update(const QString &title, bool playing, std::optional<QString> album = {},
                         std::optional<QByteArray> art = {})
{
    MediaStreamUpdate u;
    u.title = title;
    u.album = std::move(album);
    u.isPlaying = playing;
    u.artworkData = std::move(art);
    return u;
}

// Members are declared in this order so scheduler and reader exist before monitor, whose
// constructor takes them and polls at once. decodes counts calls to the inline decode function.
struct MonitorRig
{
    MonitorRig()
        : monitor(scheduler, &reader, nullptr, [this](const QByteArray &bytes) {
            ++decodes;
            return bytes.startsWith("IMG") ? QVariant(bytes) : QVariant();
        })
    {}
    test::ManualScheduler scheduler;
    FakeReader reader;
    int decodes = 0;
    NowPlayingMonitor monitor;
};

} // namespace

TEST(NowPlayingMonitor, PollsUntilTheAdapterSuppliesATitle)
{
    MonitorRig rig;
    QSignalSpy changes(&rig.monitor, &NowPlayingSource::islandNowPlayingDidChange);
    EXPECT_EQ(rig.reader.reads, 1); // at creation
    rig.monitor.requestPoll();      // one in flight: no overlap
    EXPECT_EQ(rig.reader.reads, 1);
    // The answer is published once, since it differs from the empty state before it.
    rig.reader.answer({QStringLiteral("Polled"), QStringLiteral("Artist"), true});
    EXPECT_EQ(rig.monitor.title(), QStringLiteral("Polled"));
    EXPECT_EQ(changes.count(), 1);
    // 1.5 s after the first answer the next poll is due, because no adapter title is shown.
    rig.scheduler.advance(1500ms);
    EXPECT_EQ(rig.reader.reads, 2);
    rig.reader.answer({QStringLiteral("Polled"), QStringLiteral("Artist"), true});
    EXPECT_EQ(changes.count(), 1); // unchanged: nothing published

    // An adapter update with a title makes the adapter the source, and polling stops: 6 s later
    // there are still only two reads.
    rig.monitor.applyAdapterUpdate(update(QStringLiteral("From adapter"), true));
    EXPECT_TRUE(rig.monitor.adapterPreferred());
    EXPECT_EQ(rig.monitor.title(), QStringLiteral("From adapter"));
    rig.scheduler.advance(6s);
    EXPECT_EQ(rig.reader.reads, 2);
}

TEST(NowPlayingMonitor, AdapterUpdatesApplyTheArtworkRuleAndThePlayerLeaving)
{
    struct Step
    {
        const char *name;
        MediaStreamUpdate update;
        bool published;
        std::optional<QString> title;
        std::optional<QString> album;
        bool hasArtwork;
        int decodes; // covers decoded so far
    };
    const QString song = QStringLiteral("Song");
    // Steps run in order on one monitor, so each expects the state the step before left. For
    // example, "album alone is not applied" keeps "LP" because only the album differs from the
    // shown track, and "artwork arrives" clears the album because that update carries none.
    const std::vector<Step> steps{
        {"stop with nothing shown is ignored", MediaStreamUpdate{}, false, std::nullopt,
         std::nullopt, false, 0},
        {"first track", update(song, true, QStringLiteral("LP")), true, song, QStringLiteral("LP"),
         false, 0},
        {"album alone is not applied", update(song, true, QStringLiteral("Other")), false, song,
         QStringLiteral("LP"), false, 0},
        {"artwork arrives", update(song, true, {}, QByteArray("IMG1")), true, song, std::nullopt,
         true, 1},
        {"same artwork again", update(song, true, {}, QByteArray("IMG1")), false, song,
         std::nullopt, true, 1},
        {"undecodable artwork clears it", update(song, true, {}, QByteArray("BOMB")), true, song,
         std::nullopt, false, 2},
        {"paused", update(song, false), true, song, std::nullopt, false, 2},
        {"the player leaves", MediaStreamUpdate{}, true, std::nullopt, std::nullopt, false, 2},
    };
    MonitorRig rig;
    for (const Step &step : steps) {
        // A new spy per step, so the count covers only this step's update.
        QSignalSpy changes(&rig.monitor, &NowPlayingSource::islandNowPlayingDidChange);
        rig.monitor.applyAdapterUpdate(step.update);
        EXPECT_EQ(changes.count(), step.published ? 1 : 0) << step.name;
        EXPECT_EQ(rig.monitor.title(), step.title) << step.name;
        EXPECT_EQ(rig.monitor.album(), step.album) << step.name;
        EXPECT_EQ(!rig.monitor.artwork().isNull(), step.hasArtwork) << step.name;
        EXPECT_EQ(rig.decodes, step.decodes) << step.name;
    }
    // With the title gone, the poll runs again.
    const int before = rig.reader.reads;
    // The read outstanding since creation is answered empty; with no title shown, the next read
    // starts 1.5 s later.
    rig.reader.answer({});
    rig.scheduler.advance(1500ms);
    EXPECT_EQ(rig.reader.reads, before + 1);
}

TEST(NowPlayingMonitor, CoversDecodedOffTheMainThreadShowOnceReadyAndOnlyForTheirTrack)
{
    // Decodes wait in a queue until the test finishes them, as a worker thread would.
    struct Job
    {
        std::function<QVariant()> decode;
        std::function<void(QVariant)> done;
    };
    // Each queued job pairs a decode with its completion, so the test decides when a worker
    // finishes and in what order.
    std::vector<Job> jobs;
    test::ManualScheduler scheduler;
    // The fifth argument replaces inline decoding: the monitor hands the decode and its completion
    // to this hook instead of calling the decode function itself.
    NowPlayingMonitor monitor(
        scheduler, nullptr, nullptr,
        [](const QByteArray &bytes) {
            return bytes.startsWith("IMG") ? QVariant(bytes) : QVariant();
        },
        [&jobs](std::function<QVariant()> decode, std::function<void(QVariant)> done) {
            jobs.push_back({std::move(decode), std::move(done)});
        });
    // The job is copied before it runs, so its callbacks stay valid if the completion queues the
    // next job and the vector reallocates.
    const auto finish = [&jobs](std::size_t index) {
        Job job = jobs.at(index);
        job.done(job.decode());
    };
    QSignalSpy changes(&monitor, &NowPlayingSource::islandNowPlayingDidChange);

    // The texts show at once; the cover follows with a second change.
    monitor.applyAdapterUpdate(update(QStringLiteral("One"), true, {}, QByteArray("IMG1")));
    // The texts are published at once, while the cover is still pending.
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(monitor.title(), QStringLiteral("One"));
    EXPECT_TRUE(monitor.artwork().isNull());
    EXPECT_TRUE(monitor.artworkPending());
    // A paused update with the same cover bytes is published but starts no second decode.
    monitor.applyAdapterUpdate(update(QStringLiteral("One"), false, {}, QByteArray("IMG1")));
    EXPECT_EQ(jobs.size(), 1u); // the same cover is not decoded twice
    finish(0);
    // Three changes: the first update, the pause and the finished cover.
    EXPECT_EQ(changes.count(), 3);
    EXPECT_EQ(monitor.artwork(), QVariant(QByteArray("IMG1")));

    // A cover overtaken by a newer one waits for the running decode, and the late result of the
    // older one is dropped.
    monitor.applyAdapterUpdate(update(QStringLiteral("Two"), true, {}, QByteArray("IMG2")));
    // Three's cover cannot start while Two's decode runs, so it waits, and queuedArtworkDecodes
    // reads 1.
    monitor.applyAdapterUpdate(update(QStringLiteral("Three"), true, {}, QByteArray("IMG3")));
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(monitor.queuedArtworkDecodes(), 1);
    const int beforeStale = int(changes.count());
    // Two's result arrives for a track that is no longer shown, so nothing is published and no
    // artwork is set.
    finish(1);
    EXPECT_EQ(changes.count(), beforeStale);
    EXPECT_TRUE(monitor.artwork().isNull());
    ASSERT_EQ(jobs.size(), 3u); // the queued cover starts as the older one ends
    finish(2);
    EXPECT_EQ(monitor.artwork(), QVariant(QByteArray("IMG3")));

    // A cover that finishes after the player left, or after the track dropped its cover, stays
    // hidden.
    monitor.applyAdapterUpdate(update(QStringLiteral("Four"), true, {}, QByteArray("IMG4")));
    // The player leaves while Four's cover is decoding, so its late result must not reach the
    // shown state.
    monitor.applyAdapterUpdate(MediaStreamUpdate{});
    finish(3);
    EXPECT_FALSE(monitor.title().has_value());
    EXPECT_TRUE(monitor.artwork().isNull());
    monitor.applyAdapterUpdate(update(QStringLiteral("Five"), true, {}, QByteArray("IMG5")));
    // Five is repeated without a cover, so the decode still running for IMG5 is dropped and the
    // pending flag clears.
    monitor.applyAdapterUpdate(update(QStringLiteral("Five"), true));
    finish(4);
    EXPECT_TRUE(monitor.artwork().isNull());
    EXPECT_FALSE(monitor.artworkPending());
}

TEST(NowPlayingMonitor, CoverFloodKeepsOneDecodeWaitingAndEndsOnTheNewestCover)
{
    // A player switching covers faster than they decode once queued every one of them, with its
    // bytes, and the process grew by a gigabyte.
    std::vector<std::pair<std::function<QVariant()>, std::function<void(QVariant)>>> jobs;
    test::ManualScheduler scheduler;
    int decodes = 0;
    NowPlayingMonitor monitor(
        scheduler, nullptr, nullptr,
        [&decodes](const QByteArray &bytes) {
            ++decodes;
            return QVariant(bytes);
        },
        [&jobs](std::function<QVariant()> decode, std::function<void(QVariant)> done) {
            jobs.emplace_back(std::move(decode), std::move(done));
        });
    const auto finish = [&jobs](std::size_t index) {
        jobs.at(index).second(jobs.at(index).first());
    };
    const auto cover = [](int i) { return QByteArray("IMG") + QByteArray::number(i); };

    // Fifty tracks in a row: cover 1 starts decoding and each later cover replaces the one
    // waiting, so jobs stays at one and the wait queue never holds more than one.
    for (int i = 1; i <= 50; ++i) {
        monitor.applyAdapterUpdate(update(QStringLiteral("Track %1").arg(i), true, {}, cover(i)));
        ASSERT_EQ(jobs.size(), 1u) << "cover " << i;
        ASSERT_LE(monitor.queuedArtworkDecodes(), 1) << "cover " << i;
    }
    finish(0); // cover 1, long overtaken
    // Finishing the overtaken cover 1 starts only the newest waiting cover, 50, and empties the
    // queue.
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(monitor.queuedArtworkDecodes(), 0);
    EXPECT_TRUE(monitor.artwork().isNull());
    finish(1);
    EXPECT_EQ(decodes, 2); // covers 2 to 49 were never decoded
    EXPECT_EQ(monitor.title(), QStringLiteral("Track 50"));
    // The shown artwork is cover 50, which belongs to the shown track.
    EXPECT_EQ(monitor.artwork(), QVariant(cover(50)));
    EXPECT_FALSE(monitor.artworkPending());
}

TEST(NowPlayingMonitor, PollTakesOverWhileTheAdapterIsRestartedForItsSilence)
{
    MonitorRig rig;
    // The poll outstanding since creation is answered empty, so the adapter update that follows is
    // the only title.
    rig.reader.answer({});
    rig.monitor.applyAdapterUpdate(update(QStringLiteral("Stale"), true));
    const int reads = rig.reader.reads;
    rig.scheduler.advance(3s);
    // While the adapter is preferred, 3 s pass with no poll even though the title may be stale.
    EXPECT_EQ(rig.reader.reads, reads); // the adapter is the source

    // adapterStalled drops the adapter preference and starts a read at once instead of waiting a
    // full poll interval.
    rig.monitor.adapterStalled();
    EXPECT_FALSE(rig.monitor.adapterPreferred());
    ASSERT_EQ(rig.reader.reads, reads + 1); // at once
    rig.reader.answer({QStringLiteral("Now"), std::nullopt, false});
    EXPECT_EQ(rig.monitor.title(), QStringLiteral("Now"));
    rig.scheduler.advance(1500ms);
    EXPECT_EQ(rig.reader.reads, reads + 2); // and on the 1.5 s poll, though a title is shown
    rig.reader.answer({QStringLiteral("Now"), std::nullopt, false});

    // A new adapter update brings the preference back and stops polling again: no reads over the
    // next 3 s.
    rig.monitor.applyAdapterUpdate(update(QStringLiteral("Back"), true));
    EXPECT_TRUE(rig.monitor.adapterPreferred());
    rig.scheduler.advance(3s);
    EXPECT_EQ(rig.reader.reads, reads + 2);
}

TEST(IslandMediaRemoteStream, RestartDelaysGrowAfterQuickExitsOnly)
{
    using ms = std::chrono::milliseconds;
    std::vector<ms> delays;
    ms previous{0};
    // Each 50 ms run doubles the previous delay, starting at 800 ms and capped at 60 s. So 800,
    // 1600, ... 51200, then 102400 is cut to 60000 and stays there.
    for (int exit = 0; exit < 9; ++exit) {
        previous = IslandMediaRemoteStream::restartDelay(ms(50), previous);
        delays.push_back(previous);
    }
    EXPECT_EQ(delays, (std::vector<ms>{ms(800), ms(1600), ms(3200), ms(6400), ms(12800), ms(25600),
                                       ms(51200), ms(60000), ms(60000)}));
    // After a 10 s run the delay falls back to 800 ms, even when the previous delay was at the 60
    // s cap.
    EXPECT_EQ(IslandMediaRemoteStream::restartDelay(ms(10000), ms(60000)), ms(800));
    EXPECT_EQ(IslandMediaRemoteStream::streamArguments(),
              (QStringList{"stream", "--no-diff", "--debounce=50"}));
    EXPECT_EQ(IslandMediaRemoteStream::sendCommandArguments(4), (QStringList{"send", "4"}));
}

TEST(IslandMediaTransport, MissingAdapterPressesTheKeyAndPollsLater)
{
    test::ManualScheduler scheduler;
    QList<MediaCommand> keys;
    int polls = 0;
    int raises = 0;
    // The first hook reports no adapter, so each command presses the matching media key, calls the
    // raise hook and schedules a poll.
    IslandMediaTransport transport(scheduler, {[] { return std::nullopt; }, nullptr,
                                               [&](MediaCommand c) { keys.append(c); },
                                               [&] { ++raises; }, [&] { ++polls; }});
    transport.togglePlayPause();
    transport.skipForward();
    transport.skipBackward();
    EXPECT_EQ(keys, (QList<MediaCommand>{MediaCommand::playPause, MediaCommand::nextTrack,
                                         MediaCommand::previousTrack}));
    EXPECT_EQ(raises, 3);
    // All three commands were sent at time zero, so their three polls come together at 280 ms:
    // none at 279 ms, all at 280 ms.
    scheduler.advance(279ms);
    EXPECT_EQ(polls, 0);
    scheduler.advance(1ms);
    EXPECT_EQ(polls, 3);
}
