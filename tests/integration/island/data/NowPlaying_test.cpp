#include "integration/island/data/IslandDataTestSupport.h"

#include "core/common/QtTimerScheduler.h"
#include "core/island/data/IslandMediaRemoteStream.h"
#include "core/island/data/IslandMediaTransport.h"
#include "core/island/data/NowPlayingMonitor.h"
#include "platform/linux/island/data/MediaAdapterLocator.h"
#include "platform/linux/island/data/MprisNowPlayingReader.h"
#include "platform/linux/island/data/QtArtworkDecoder.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QSignalSpy>
#include <QUrl>
#include <gtest/gtest.h>

using namespace norv;
using namespace std::chrono_literals;

namespace {

QString builtAdapter()
{
    return QStringLiteral(NORV_SOURCE_DIR "/build/src/tools/norv-media-adapter/norv-media-adapter");
}

quint32 crc32(const QByteArray &data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (char c : data) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

/** A valid small PNG whose header is rewritten to declare width x height. */
QByteArray pngDeclaring(quint32 width, quint32 height)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // Signature (8), length (4), "IHDR" at 12, data at 16 (13 bytes), CRC at 29.
    auto put32 = [&png](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            png[at + i] = char((v >> (24 - 8 * i)) & 0xFF);
    };
    put32(16, width);
    put32(20, height);
    put32(29, crc32(png.mid(12, 17)));
    return png;
}

} // namespace

TEST(NowPlayingIntegration, ArtworkBombAndBrokenImagesGiveNoArtwork)
{
    EXPECT_TRUE(QtArtworkDecoder::decode(pngDeclaring(30000, 30000)).isNull());
    EXPECT_TRUE(QtArtworkDecoder::decode(QByteArray("\x89PNG\r\n\x1a\nbroken", 14)).isNull());
    EXPECT_TRUE(QtArtworkDecoder::decode(QByteArray()).isNull());
    const QVariant small = QtArtworkDecoder::decode(pngDeclaring(4, 4));
    ASSERT_FALSE(small.isNull());
    EXPECT_EQ(small.value<QImage>().size(), QSize(4, 4));

    QImage big(1200, 600, QImage::Format_RGB32);
    big.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    big.save(&buffer, "PNG");
    const QVariant scaled = QtArtworkDecoder::decode(png);
    ASSERT_FALSE(scaled.isNull());
    EXPECT_EQ(scaled.value<QImage>().size(), QSize(512, 256));
    // Equal images compare equal through the QVariant, as the monitor's artwork rule needs.
    EXPECT_EQ(scaled, QtArtworkDecoder::decode(png));
}

TEST(NowPlayingIntegration, KilledAdapterIsRestartedAfterPointEightSeconds)
{
    QTemporaryDir dir;
    const QString pids = dir.filePath("pids");
    const QString script = test::writeScript(
        dir, "adapter",
        "echo $$ >> '" + pids.toUtf8() +
            "'\necho '{\"payload\":{\"playing\":true,\"title\":\"Кино\"}}'\nexec sleep 60\n");
    IslandMediaRemoteStream stream([script] { return std::optional(script); });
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
    ASSERT_TRUE(test::processEventsUntil([&] { return updates.count() == 2; }));
    EXPECT_GE(since.elapsed(), 750);
    EXPECT_LE(since.elapsed(), 2000);
    EXPECT_EQ(stream.launches(), 2);
}

TEST(NowPlayingIntegration, AdapterThatExitsAtOnceIsRestartedWithGrowingDelays)
{
    QTemporaryDir dir;
    const QString script = test::writeScript(dir, "adapter", "exit 1\n");
    IslandMediaRemoteStream stream([script] { return std::optional(script); });
    stream.start();
    // Launches at about 0, 0.8, 2.4 and 5.6 s: three within 4 s, where a fixed 0.8 s gives five.
    QEventLoop loop;
    QTimer::singleShot(4000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(stream.launches(), 3);
}

TEST(NowPlayingIntegration, HungSendKeepsTheLoopResponsiveAndFallsBackAtTwoSeconds)
{
    QTemporaryDir dir;
    const QString script = test::writeScript(dir, "adapter", "sleep 10\n");
    QtTimerScheduler scheduler;
    QElapsedTimer since;
    qint64 keyAt = -1, pollAt = -1;
    IslandMediaTransport transport(scheduler, {[script] { return std::optional(script); },
                                               [&](MediaCommand) { keyAt = since.elapsed(); },
                                               nullptr, [&] { pollAt = since.elapsed(); }});
    since.start();
    transport.togglePlayPause();
    const qint64 stall = test::longestStallWhileRunning(2600);
    EXPECT_LE(stall, 50);
    EXPECT_GE(keyAt, 1950);
    EXPECT_LE(keyAt, 2300);
    EXPECT_GE(pollAt - keyAt, 270);
    EXPECT_LE(pollAt - keyAt, 400);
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
    ASSERT_TRUE(QFileInfo(builtAdapter()).isExecutable()) << "build norv-media-adapter first";
    QTemporaryDir dir;
    QFile cover(dir.filePath("cover.png"));
    ASSERT_TRUE(cover.open(QIODevice::WriteOnly));
    cover.write(pngDeclaring(4, 4));
    cover.close();
    test::PythonFake player(
        "fake_mpris_player.py",
        {"fake", "Paused", "Песня", "Группа", QUrl::fromLocalFile(cover.fileName()).toString()});
    ASSERT_TRUE(player.ready());

    QtTimerScheduler scheduler;
    MprisNowPlayingReader reader(bus.connection());
    const QString adapter = builtAdapter();
    NowPlayingMonitor monitor(
        scheduler, &reader,
        std::make_unique<IslandMediaRemoteStream>([adapter] { return std::optional(adapter); }),
        &QtArtworkDecoder::decode, &QtArtworkDecoder::runInBackground);
    ASSERT_TRUE(test::processEventsUntil([&] { return monitor.adapterPreferred(); }));
    // The cover is decoded on the thread pool and follows the texts.
    ASSERT_TRUE(test::processEventsUntil([&] { return !monitor.artwork().isNull(); }));
    EXPECT_EQ(monitor.title(), QStringLiteral("Песня"));
    EXPECT_EQ(monitor.artist(), QStringLiteral("Группа"));
    EXPECT_FALSE(monitor.isPlaying());
    // mpris:artUrl read by the adapter, as Base64
    EXPECT_EQ(monitor.artwork().value<QImage>().size(), QSize(4, 4));

    IslandMediaTransport transport(scheduler,
                                   {[adapter] { return std::optional(adapter); },
                                    [](MediaCommand) {}, nullptr, [&] { monitor.requestPoll(); }});
    QSignalSpy finished(&transport, &IslandMediaTransport::commandFinished);
    transport.togglePlayPause();
    ASSERT_TRUE(test::processEventsUntil([&] { return finished.count() == 1; }));
    EXPECT_TRUE(finished[0][1].toBool()); // through the adapter, no media key
    EXPECT_TRUE(test::processEventsUntil([&] { return monitor.isPlaying(); }));
    EXPECT_TRUE(player.output().contains("call PlayPause"));

    player.stop();
    QElapsedTimer since;
    since.start();
    ASSERT_TRUE(test::processEventsUntil([&] { return !monitor.title(); }));
    EXPECT_LE(since.elapsed(), 2000); // within one media tick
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
    QElapsedTimer since;
    since.start();
    reader.read([&](NowPlayingSnapshot s) { got = s; });
    ASSERT_TRUE(test::processEventsUntil([&] { return got.has_value(); }));
    EXPECT_LT(since.elapsed(), 800); // 0.25 s and 0.35 s at most, not the player's 1 s
    EXPECT_EQ(*got, (NowPlayingSnapshot{QStringLiteral("Now Playing"), std::nullopt, true}));
}
