#include "integration/island/data/IslandDataTestSupport.h"

#include "core/base/QtTimerScheduler.h"
#include "core/diagnostics/DiagnosticsSink.h"
#include "core/island/data/media/IslandMediaRemoteStream.h"
#include "core/island/data/media/IslandMediaTransport.h"
#include "core/island/data/media/NowPlayingMonitor.h"
#include "platform/linux/common/QtChildProcess.h"
#include "platform/linux/island/data/ArtworkFile.h"
#include "platform/linux/island/data/MediaAdapterLocator.h"
#include "platform/linux/island/data/MprisNowPlayingReader.h"
#include "platform/linux/island/data/QtArtworkDecoder.h"
#include "support/ManualTime.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QMutex>
#include <QSignalSpy>
#include <QUrl>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

using namespace norv;
using namespace std::chrono_literals;

namespace {

QByteArray smallPng()
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

/** The soonest a Qt timer of `delay` fires: coarse timers may fire up to 5 % early. */
qint64 earliest(std::chrono::milliseconds delay)
{
    return delay.count() * 95 / 100;
}

/** Answers every poll at once with `snapshot`. */
class ImmediateReader final : public NowPlayingReader
{
public:
    void read(std::function<void(NowPlayingSnapshot)> done) override
    {
        ++reads;
        done(snapshot);
    }
    NowPlayingSnapshot snapshot;
    int reads = 0;
};

/**
 * A private XDG_RUNTIME_DIR (0700) for the adapter's cover files, set for the test and restored
 * after it; `covers` is the adapter's folder in it (not created).
 */
struct PrivateRuntimeDir
{
    PrivateRuntimeDir()
        : previous(qgetenv("XDG_RUNTIME_DIR"))
    {
        EXPECT_TRUE(QFile::setPermissions(dir.path(),
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
    }
    ~PrivateRuntimeDir()
    {
        if (previous.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", previous);
    }

    QTemporaryDir dir;
    const QString covers = dir.filePath("norv");
    QByteArray previous;
};

} // namespace

/** Records the keys reported to it; the stream's worker reports from its own thread. */
class LockedSink : public DiagnosticsSink
{
public:
    void report(DiagnosticsLevel, NorvLogCategory, const QString &key,
                const QVariantList &) override
    {
        const QMutexLocker lock(&m_mutex);
        m_keys << key;
    }
    QStringList keys() const
    {
        const QMutexLocker lock(&m_mutex);
        return m_keys;
    }

private:
    mutable QMutex m_mutex;
    QStringList m_keys;
};

TEST(NowPlayingIntegration, KilledAdapterIsRestartedAfterPointEightSeconds)
{
    QTemporaryDir dir;
    const QString pids = dir.filePath("pids");
    const QString script = test::writeScript(
        dir, "adapter",
        "echo $$ >> '" + pids.toUtf8() +
            "'\necho '{\"payload\":{\"playing\":true,\"title\":\"Кино\"}}'\nexec sleep 60\n");
    QtTimerScheduler scheduler;
    IslandMediaRemoteStream stream(
        scheduler, [script] { return std::optional(script); }, QtChildProcess::factory());
    QSignalSpy updates(&stream, &IslandMediaRemoteStream::updated);
    stream.start();
    ASSERT_TRUE(test::processEventsUntil([&] { return updates.count() == 1; }));
    EXPECT_EQ(updates[0][0].value<MediaStreamUpdate>().title, QStringLiteral("Кино"));

    QFile file(pids);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pid = file.readAll().trimmed();
    QElapsedTimer since;
    since.start();
    QProcess::execute("kill", {"-9", QString::fromLatin1(pid)});
    ASSERT_TRUE(test::processEventsUntil([&] { return updates.count() == 2; }, 30s));
    // A busy machine only makes the restart later; its timer may fire up to 5 % early.
    const qint64 ms = since.elapsed();
    EXPECT_GE(ms, earliest(IslandMediaRemoteStream::kRestartDelay)) << "restarted after " << ms;
    EXPECT_EQ(stream.launches(), 2);
}

TEST(NowPlayingIntegration, AdapterThatExitsAtOnceIsRestartedWithGrowingDelays)
{
    // Each run notes when it started, on the boot clock read with shell builtins only, and exits
    // at once.
    QTemporaryDir dir;
    const QString starts = dir.filePath("starts");
    const QString script = test::writeScript(dir, "adapter",
                                             "read up rest < /proc/uptime\necho $up >> '" +
                                                 starts.toUtf8() + "'\nexit 1\n");
    QtTimerScheduler scheduler;
    LockedSink diagnostics;
    IslandMediaRemoteStream stream(
        scheduler, [script] { return std::optional(script); }, QtChildProcess::factory(), nullptr,
        nullptr, &diagnostics);
    stream.start();
    QList<qint64> startedMs;
    ASSERT_TRUE(test::processEventsUntil(
        [&] {
            startedMs.clear();
            QFile file(starts);
            if (file.open(QIODevice::ReadOnly))
                for (const QByteArray &line : file.readAll().split('\n'))
                    if (!line.isEmpty())
                        startedMs << qRound64(line.toDouble() * 1000);
            return startedMs.size() >= 3;
        },
        30s));
    // A run starts only after the previous one has exited and its delay has passed, so the gaps
    // between starts are at least the delays, 0.8 s and then 1.6 s (a fixed delay would give
    // 0.8 s twice). The boot clock counts in 10 ms steps.
    const qint64 firstGap = startedMs[1] - startedMs[0];
    const qint64 secondGap = startedMs[2] - startedMs[1];
    EXPECT_GE(firstGap, earliest(IslandMediaRemoteStream::kRestartDelay) - 10);
    EXPECT_GE(secondGap, earliest(2 * IslandMediaRemoteStream::kRestartDelay) - 10)
        << "gaps " << firstGap << " and " << secondGap << " ms";
    // The in-app log hears of the streak once, not at every restart.
    EXPECT_EQ(diagnostics.keys(), QStringList{"diag.event.mediaAdapterExiting"});
}

TEST(NowPlayingIntegration, SilentAdapterIsRestartedAndThePollShowsMeanwhile)
{
    // The adapter prints a track, a heartbeat once the test says so, and then nothing: hung, as
    // on a cover that never finished reading. Once, the island showed its old title forever.
    QTemporaryDir dir;
    const QByteArray beat = dir.filePath("beat").toUtf8();
    const QString script =
        test::writeScript(dir, "adapter",
                          "echo '{\"payload\":{\"playing\":true,\"title\":\"Кино\"}}'\n"
                          "while [ ! -e '" +
                              beat +
                              "' ]; do sleep 0.02; done\n"
                              "echo '{\"type\":\"heartbeat\"}'\nexec sleep 600\n");
    test::ManualScheduler scheduler;
    ImmediateReader reader;
    LockedSink diagnostics;
    auto owned = std::make_unique<IslandMediaRemoteStream>(
        scheduler, [script] { return std::optional(script); }, QtChildProcess::factory(), nullptr,
        nullptr, &diagnostics);
    IslandMediaRemoteStream &stream = *owned;
    NowPlayingMonitor monitor(scheduler, &reader, std::move(owned), nullptr);
    ASSERT_TRUE(test::processEventsUntil([&] { return monitor.title().has_value(); }));
    EXPECT_TRUE(monitor.adapterPreferred());

    scheduler.advance(6s);
    QFile(QString::fromUtf8(beat)).open(QIODevice::WriteOnly); // the heartbeat goes out
    ASSERT_TRUE(test::processEventsUntil([&] { return stream.silence() == 0ms; }));
    scheduler.advance(IslandMediaRemoteStream::kSilenceLimit - 1ms);
    EXPECT_EQ(stream.hangRestarts(), 0); // 16 s after the track, but the heartbeat counts
    const int readsBefore = reader.reads;
    reader.snapshot = {QStringLiteral("Polled"), std::nullopt, true};
    QSignalSpy stalled(&stream, &IslandMediaRemoteStream::stalled);
    scheduler.advance(1ms);
    EXPECT_EQ(stalled.count(), 1);
    EXPECT_EQ(stream.hangRestarts(), 1);
    EXPECT_EQ(diagnostics.keys(), QStringList{"diag.event.mediaAdapterHung"});
    EXPECT_FALSE(monitor.adapterPreferred());
    EXPECT_GT(reader.reads, readsBefore);
    EXPECT_EQ(monitor.title(), QStringLiteral("Polled"));

    // The hung adapter is killed and a new one started; its first line makes it the source.
    ASSERT_TRUE(test::processEventsUntil([&] { return monitor.adapterPreferred(); }));
    EXPECT_EQ(stream.launches(), 2);
    EXPECT_EQ(monitor.title(), QStringLiteral("Кино"));
}

TEST(NowPlayingIntegration, QuietAdapterWithNothingPlayingIsLeftAlone)
{
    QTemporaryDir dir;
    const QString script = test::writeScript(
        dir, "adapter", "echo '{\"payload\":{\"playing\":false}}'\nexec sleep 600\n");
    test::ManualScheduler scheduler;
    IslandMediaRemoteStream stream(
        scheduler, [script] { return std::optional(script); }, QtChildProcess::factory());
    QSignalSpy updates(&stream, &IslandMediaRemoteStream::updated);
    stream.start();
    ASSERT_TRUE(test::processEventsUntil([&] { return updates.count() == 1; }));
    scheduler.advance(10min);
    EXPECT_EQ(stream.hangRestarts(), 0);
    EXPECT_EQ(stream.launches(), 1);
}

TEST(NowPlayingIntegration, HungSendKeepsTheLoopResponsiveAndFallsBackAtTwoSeconds)
{
    // The adapter notes its process id and hangs.
    QTemporaryDir dir;
    const QString pidFile = dir.filePath("pid");
    const QString script =
        test::writeScript(dir, "adapter", "echo $$ > '" + pidFile.toUtf8() + "'\nexec sleep 600\n");
    const auto adapterPid = [&]() -> pid_t {
        QFile file(pidFile);
        return file.open(QIODevice::ReadOnly) ? pid_t(file.readAll().trimmed().toLongLong()) : 0;
    };
    test::ManualScheduler scheduler;
    std::optional<qint64> keyAt, pollAt;
    IslandMediaTransport transport(scheduler, {[script] { return std::optional(script); },
                                               QtChildProcess::factory(),
                                               [&](MediaCommand) { keyAt = scheduler.elapsed(); },
                                               nullptr, [&] { pollAt = scheduler.elapsed(); }});
    QSignalSpy finished(&transport, &IslandMediaTransport::commandFinished);
    transport.togglePlayPause();

    // The loop goes on while the send hangs: a task queued after the press runs while the
    // adapter is alive and nothing has been decided.
    bool queuedTaskRan = false;
    QTimer::singleShot(0, [&] { queuedTaskRan = true; });
    ASSERT_TRUE(test::processEventsUntil([&] { return queuedTaskRan && adapterPid() > 0; }, 30s));
    const pid_t pid = adapterPid();
    EXPECT_EQ(::kill(pid, 0), 0) << "the adapter should still hang";
    EXPECT_EQ(finished.count(), 0);

    // The media key takes over at the limit, and the poll follows.
    scheduler.advance(IslandMediaTransport::kSendLimit - 1ms);
    EXPECT_FALSE(keyAt);
    scheduler.advance(1ms);
    EXPECT_EQ(keyAt, IslandMediaTransport::kSendLimit.count());
    ASSERT_EQ(finished.count(), 1);
    EXPECT_FALSE(finished[0][1].toBool());
    scheduler.advance(IslandMediaTransport::kPollDelay - 1ms);
    EXPECT_FALSE(pollAt);
    scheduler.advance(1ms);
    EXPECT_EQ(pollAt,
              (IslandMediaTransport::kSendLimit + IslandMediaTransport::kPollDelay).count());

    // The hung adapter does not outlive its send.
    EXPECT_TRUE(test::processEventsUntil([&] { return ::kill(pid, 0) != 0; }, 30s));
}

TEST(NowPlayingIntegration, LocatorHonoursTheOverride)
{
    QTemporaryDir dir;
    const QString script = test::writeScript(dir, "adapter", "exit 0\n");
    qputenv("NORV_MEDIA_ADAPTER", script.toUtf8());
    EXPECT_EQ(MediaAdapterLocator::locate(), script);
    qputenv("NORV_MEDIA_ADAPTER", dir.filePath("missing").toUtf8());
    EXPECT_FALSE(MediaAdapterLocator::locate());
    qunsetenv("NORV_MEDIA_ADAPTER");
}

TEST(NowPlayingIntegration, RealAdapterFollowsAFakePlayerOnAPrivateBus)
{
    test::PrivateSessionBus bus;
    ASSERT_TRUE(bus.isUp());
    ASSERT_TRUE(QFileInfo(test::builtMediaAdapter()).isExecutable())
        << "build norv-media-adapter first";
    QTemporaryDir dir;
    QFile cover(dir.filePath("cover.png"));
    ASSERT_TRUE(cover.open(QIODevice::WriteOnly));
    cover.write(smallPng());
    cover.close();
    test::PythonFake player(
        "fake_mpris_player.py",
        {"fake", "Paused", "Песня", "Группа", QUrl::fromLocalFile(cover.fileName()).toString()});
    ASSERT_TRUE(player.ready());

    // The adapter's runtime folder, with a cover left behind by an adapter that was killed.
    const PrivateRuntimeDir runtime;
    const QString &covers = runtime.covers;
    ASSERT_EQ(::mkdir(QFile::encodeName(covers).constData(), 0700), 0);
    const QString stale = covers + "/media-cover-999999-0123";
    if (::kill(999999, 0) != 0) // no such process here
        QFile(stale).open(QIODevice::WriteOnly);

    QtTimerScheduler scheduler;
    MprisNowPlayingReader reader(bus.connection());
    const QString adapter = test::builtMediaAdapter();
    std::optional<NowPlayingMonitor> monitorHolder;
    monitorHolder.emplace(scheduler, &reader,
                          std::make_unique<IslandMediaRemoteStream>(
                              scheduler, [adapter] { return std::optional(adapter); },
                              QtChildProcess::factory(), &ArtworkFile::readAdapterCover),
                          &QtArtworkDecoder::decode, &QtArtworkDecoder::runInBackground);
    NowPlayingMonitor &monitor = *monitorHolder;
    ASSERT_TRUE(test::processEventsUntil([&] { return monitor.adapterPreferred(); }));
    // The cover is decoded on the thread pool and follows the texts.
    ASSERT_TRUE(test::processEventsUntil([&] { return !monitor.artwork().isNull(); }));
    EXPECT_EQ(monitor.title(), QStringLiteral("Песня"));
    EXPECT_EQ(monitor.artist(), QStringLiteral("Группа"));
    EXPECT_FALSE(monitor.isPlaying());
    // mpris:artUrl read by the adapter and handed over as a private file of its runtime folder
    EXPECT_EQ(monitor.artwork().value<QImage>().size(), QSize(4, 4));
    // One file: the stale one is gone.
    EXPECT_FALSE(QFile::exists(stale));
    const QStringList files = QDir(covers).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1) << files.join(' ').toStdString();
    EXPECT_TRUE(files[0].startsWith("media-cover-"));
    const QString coverFile = covers + '/' + files[0];
    struct stat status
    {};
    ASSERT_EQ(::stat(QFile::encodeName(coverFile).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    QFile written(coverFile);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), smallPng());
    ASSERT_EQ(::stat(QFile::encodeName(covers).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);

    IslandMediaTransport transport(scheduler, {[adapter] { return std::optional(adapter); },
                                               QtChildProcess::factory(), [](MediaCommand) {},
                                               nullptr, [&] { monitor.requestPoll(); }});
    QSignalSpy finished(&transport, &IslandMediaTransport::commandFinished);
    transport.togglePlayPause();
    ASSERT_TRUE(test::processEventsUntil([&] { return finished.count() == 1; }));
    EXPECT_TRUE(finished[0][1].toBool()); // through the adapter, no media key
    EXPECT_TRUE(test::processEventsUntil([&] { return monitor.isPlaying(); }));
    EXPECT_TRUE(player.output().contains("call PlayPause"));

    player.stop();
    QElapsedTimer since;
    since.start();
    ASSERT_TRUE(test::processEventsUntil([&] { return !monitor.title(); }, 30s))
        << "title still shown after " << since.elapsed() << " ms";
    // No player, no cover file; and none left once the stream has stopped.
    EXPECT_TRUE(test::processEventsUntil([&] { return QDir(covers).isEmpty(); }));
    monitorHolder.reset();
    EXPECT_TRUE(QDir(covers).isEmpty());
}

TEST(NowPlayingIntegration, AdapterRemovesItsCoverFileWhenStopped)
{
    test::PrivateSessionBus bus;
    ASSERT_TRUE(bus.isUp());
    QTemporaryDir dir;
    QFile cover(dir.filePath("cover.png"));
    ASSERT_TRUE(cover.open(QIODevice::WriteOnly));
    cover.write(smallPng());
    cover.close();
    test::PythonFake player(
        "fake_mpris_player.py",
        {"fake", "Playing", "Песня", "", QUrl::fromLocalFile(cover.fileName()).toString()});
    ASSERT_TRUE(player.ready());
    const PrivateRuntimeDir runtime;
    const QString &covers = runtime.covers;
    {
        QtTimerScheduler scheduler;
        const QString adapter = test::builtMediaAdapter();
        IslandMediaRemoteStream stream(
            scheduler, [adapter] { return std::optional(adapter); }, QtChildProcess::factory(),
            &ArtworkFile::readAdapterCover);
        QSignalSpy updates(&stream, &IslandMediaRemoteStream::updated);
        stream.start();
        ASSERT_TRUE(test::processEventsUntil([&] {
            return !updates.isEmpty() && updates.last()[0].value<MediaStreamUpdate>().artworkData;
        }));
        EXPECT_EQ(QDir(covers).entryList(QDir::Files).size(), 1);
    } // the stream stops its adapter
    EXPECT_TRUE(QDir(covers).entryList(QDir::Files).isEmpty());
}

TEST(NowPlayingIntegration, InProcessPollReadsThePlayerWithoutTheAdapter)
{
    test::PrivateSessionBus bus;
    ASSERT_TRUE(bus.isUp());
    test::PythonFake player("fake_mpris_player.py", {"poll", "Playing", "Title", "Artist"});
    ASSERT_TRUE(player.ready());
    MprisNowPlayingReader reader(bus.connection());
    std::optional<NowPlayingSnapshot> got;
    reader.read([&](NowPlayingSnapshot s) { got = s; });
    ASSERT_TRUE(test::processEventsUntil([&] { return got.has_value(); }));
    EXPECT_EQ(*got, (NowPlayingSnapshot{QStringLiteral("Title"), QStringLiteral("Artist"), true}));

    QSignalSpy changed(&reader, &NowPlayingReader::changed);
    player.stop();
    EXPECT_TRUE(test::processEventsUntil([&] { return changed.count() > 0; }));
    got.reset();
    reader.read([&](NowPlayingSnapshot s) { got = s; });
    ASSERT_TRUE(test::processEventsUntil([&] { return got.has_value(); }));
    EXPECT_EQ(*got, NowPlayingSnapshot{});
}

TEST(NowPlayingIntegration, PlayerThatDoesNotAnswerInTimeGivesNowPlaying)
{
    test::PrivateSessionBus bus;
    ASSERT_TRUE(bus.isUp());
    qputenv("FAKE_SLOW_METADATA", "1");
    test::PythonFake player("fake_mpris_player.py", {"slow", "Playing", "Hidden"});
    qunsetenv("FAKE_SLOW_METADATA");
    ASSERT_TRUE(player.ready());
    MprisNowPlayingReader reader(bus.connection());
    std::optional<NowPlayingSnapshot> got;
    reader.read([&](NowPlayingSnapshot s) { got = s; });
    ASSERT_TRUE(test::processEventsUntil([&] { return got.has_value(); }, 30s));
    // Had the reader waited for the player's answer, which comes after 1 s, it would show the
    // title "Hidden"; it gave up after its own 0.25 s and 0.35 s limits instead.
    EXPECT_EQ(*got, (NowPlayingSnapshot{QString(), std::nullopt, true}));
}
