/*
 * Tests the intake of cover art. ArtworkFile reads a cover from a path or a data URL and refuses
 * it, with a reason text, when it is not a regular file, exceeds kMaxBytes, does not start as a
 * raster image or outlasts a time limit, while a process-wide count bounds the reads left blocked.
 * QtArtworkDecoder turns accepted bytes into a scaled QImage inside a QVariant. MediaStreamReader
 * applies the same file checks to artwork paths in adapter lines, and the last test runs the built
 * media adapter against a fake player offering hostile covers. The helpers build images in memory,
 * including a PNG with a rewritten header and gzip-compressed SVG.
 */
#include "integration/island/data/IslandDataTestSupport.h"

#include "core/base/QtTimerScheduler.h"
#include "core/island/data/media/IslandMediaRemoteStream.h"
#include "core/island/data/media/MediaStreamReader.h"
#include "core/island/data/media/NowPlayingMonitor.h"
#include "platform/linux/common/QtChildProcess.h"
#include "platform/linux/island/data/ArtworkFile.h"
#include "platform/linux/island/data/QtArtworkDecoder.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>
#include <gtest/gtest.h>

#include <future>

#include <sys/stat.h>

using namespace norv;
using namespace std::chrono_literals;

namespace {

// Bitwise CRC-32 as PNG chunks use it, with the reflected polynomial 0xEDB88320; 0u - (crc & 1u)
// is all ones when the low bit is set and zero otherwise, so the polynomial is mixed in only on a
// set bit, without a branch.
quint32 crc32(const QByteArray &data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (char c : data) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    // The register starts at all ones and is complemented at the end, as standard CRC-32 requires.
    return ~crc;
}

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QImage filled(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    return image;
}

/** A valid small PNG whose header is rewritten to declare width x height. */
QByteArray pngDeclaring(quint32 width, quint32 height)
{
    // The pixel data stays that of a 4 x 4 image whatever size the header is made to declare.
    QByteArray png = encoded(filled(4, 4), "PNG");
    // Signature (8), length (4), "IHDR" at 12, data at 16 (13 bytes), CRC at 29.
    auto put32 = [&png](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            png[at + i] = char((v >> (24 - 8 * i)) & 0xFF);
    };
    put32(16, width);
    put32(20, height);
    // The CRC covers the chunk type and its 13 data bytes, offsets 12 to 28; recomputing it keeps
    // the chunk valid, so a refusal comes from the declared size and not from a checksum error.
    put32(29, crc32(png.mid(12, 17)));
    return png;
}

/** A 1 x 1 GIF89a (logical screen and image of one pixel). */
QByteArray tinyGif()
{
    // The length 43 is passed because the data holds zero bytes, which would end the literal if it
    // were read as a C string.
    return QByteArray("GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff!\xf9\x04\x01\x00"
                      "\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02"
                      "D\x01\x00;",
                      43);
}

QByteArray gzip(const QByteArray &bytes)
{
    QProcess process;
    // Runs the system gzip at level 9 writing to standard output, with the input fed through
    // standard input.
    process.start(QStringLiteral("gzip"), {QStringLiteral("-9"), QStringLiteral("-c")});
    process.waitForStarted();
    process.write(bytes);
    // Closing the write channel ends gzip's input; without it gzip would wait for more and
    // waitForFinished would run out its 30 seconds.
    process.closeWriteChannel();
    process.waitForFinished(30000);
    // If gzip is missing or fails the result can be empty, which the dimension test catches with
    // ASSERT_GT on the bomb's size.
    return process.readAllStandardOutput();
}

QByteArray smallSvg()
{
    return QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\">"
                      "<rect width=\"16\" height=\"16\" fill=\"red\"/></svg>");
}

/**
 * An svgz bomb at a small scale: a few kilobytes that unpack to 16 MB of XML (the real one: 1 MB
 * to 1 GB), with a declared size that passes any dimension check.
 */
QByteArray svgzBomb()
{
    QByteArray svg("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\">");
    const QByteArray element("<g><rect width=\"1\" height=\"1\"/></g>");
    // Reserving the final size up front spares the 16 MB buffer repeated regrowth while the loop
    // appends hundreds of thousands of copies of the element.
    svg.reserve(16 * 1024 * 1024 + 64);
    while (svg.size() < 16 * 1024 * 1024)
        svg += element;
    svg += "</svg>";
    return gzip(svg);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // True only when the file opened and every byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

TEST(Artwork, DecoderTakesRasterImagesByContentWithinTheDimensionLimit)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QSize size; // invalid: refused
    };
    // The bomb is built once and serves both the case list and the rasterFormat check after it.
    const QByteArray bomb = svgzBomb();
    ASSERT_GT(bomb.size(), 0) << "gzip";
    // Staying under 256 KiB compressed confirms that a small input inflates to 16 MB.
    ASSERT_LT(bomb.size(), 256 * 1024);
    // The expected sizes trace the limits: 1200 x 600 comes back as 512 x 256 and 4096 x 8 as 512
    // x 1, so the longer side is scaled to 512 keeping the ratio. A declared 4097 x 4 is refused
    // though only 4 x 4 pixels are there to decode, so the limit acts on the declared dimensions,
    // one past the 4096 that is accepted.
    const std::vector<Case> cases{
        {"small PNG", pngDeclaring(4, 4), QSize(4, 4)},
        {"JPEG", encoded(filled(8, 6), "JPEG"), QSize(8, 6)},
        {"GIF, first frame", tinyGif(), QSize(1, 1)},
        {"large PNG scaled on reading", encoded(filled(1200, 600), "PNG"), QSize(512, 256)},
        {"PNG at the dimension limit", encoded(filled(4096, 8), "PNG"), QSize(512, 1)},
        {"PNG declaring 30000 x 30000", pngDeclaring(30000, 30000), QSize()},
        {"PNG declaring 4097 x 4, small to allocate", pngDeclaring(4097, 4), QSize()},
        {"broken PNG", QByteArray("\x89PNG\r\n\x1a\nbroken", 14), QSize()},
        {"empty", QByteArray(), QSize()},
        // Qt's SVG plugin would render these two: refused by content, whatever the size.
        {"small SVG", smallSvg(), QSize()},
        {"small svgz", gzip(smallSvg()), QSize()},
        {"svgz bomb", bomb, QSize()},
        {"PNG bytes after an SVG prefix", "<svg>" + pngDeclaring(4, 4), QSize()},
    };
    for (const Case &c : cases) {
        // A refused input gives a null QVariant; an accepted one holds a QImage.
        const QVariant image = QtArtworkDecoder::decode(c.bytes);
        EXPECT_EQ(image.isNull(), !c.size.isValid()) << c.name;
        // The size is compared only when an image was expected and came back, so a wrong refusal
        // is reported once, by the check above.
        if (c.size.isValid() && !image.isNull()) {
            EXPECT_EQ(image.value<QImage>().size(), c.size) << c.name;
        }
    }
    // The bomb is turned away on its first bytes: no image reader, no inflating.
    EXPECT_TRUE(ArtworkFile::rasterFormat(bomb).isEmpty());
    // rasterFormat names a format from the leading bytes alone: empty for the gzip stream, "gif"
    // for the GIF header and "webp" for a RIFF container marked WEBP.
    EXPECT_EQ(ArtworkFile::rasterFormat(tinyGif()), "gif");
    EXPECT_EQ(ArtworkFile::rasterFormat(QByteArray("RIFF\x10\0\0\0WEBPVP8 ", 16)), "webp");
    // Equal images compare equal through the QVariant, as the monitor's artwork rule needs.
    EXPECT_EQ(QtArtworkDecoder::decode(cases[3].bytes), QtArtworkDecoder::decode(cases[3].bytes));
}

TEST(Artwork, CoverFilesAreRegularRasterFilesOfBoundedSize)
{
    QTemporaryDir dir;
    const QByteArray png = pngDeclaring(4, 4);
    ASSERT_TRUE(writeFile(dir.filePath("cover.svg"), png));
    ASSERT_TRUE(writeFile(dir.filePath("cover.png"), smallSvg()));
    ASSERT_TRUE(writeFile(dir.filePath("bomb.svgz"), svgzBomb()));
    QByteArray large = png;
    // Padding to kMaxBytes + 1 makes the file exactly one byte over the limit, while it still
    // begins as a valid PNG, so only its size can refuse it.
    large.resize(ArtworkFile::kMaxBytes + 1, '\0');
    ASSERT_TRUE(writeFile(dir.filePath("large.png"), large));
    // mkfifo with mode 0600 makes a named pipe whose write end nothing ever opens.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("fifo.png")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(dir.filePath("cover.svg"), dir.filePath("link.png")));
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.png"));

    struct Case
    {
        const char *name;
        QString path;
        QString refusal; // empty: read
    };
    // Content decides, not the name: a PNG named .svg is read and an SVG named .png is refused;
    // the symbolic link to the PNG is followed and read.
    const std::vector<Case> cases{
        {"PNG named .svg", dir.filePath("cover.svg"), QString()},
        {"link to a regular file", dir.filePath("link.png"), QString()},
        {"SVG named .png", dir.filePath("cover.png"), "not a raster image"},
        {"svgz bomb", dir.filePath("bomb.svgz"), "not a raster image"},
        {"one byte over the limit", dir.filePath("large.png"), "too large"},
        // Opening a FIFO without a writer used to wait forever, and the adapter with it.
        {"FIFO", dir.filePath("fifo.png"), "not a regular file"},
        {"endless character device", "/dev/zero", "not a regular file"},
        {"directory", dir.filePath("folder.png"), "not a regular file"},
        {"missing", dir.filePath("missing.png"), "cannot open"},
    };
    for (const Case &c : cases) {
        // A generous limit: a hang shows as "timed out", never as a stuck test.
        const ArtworkFile::Result result = ArtworkFile::readWithin(c.path, 60s);
        EXPECT_EQ(result.refusal, c.refusal) << c.name;
        // The bytes are empty exactly when a refusal is given.
        EXPECT_EQ(result.bytes.isEmpty(), !c.refusal.isEmpty()) << c.name;
    }
    // read with no time limit gives back the same bytes that were written.
    EXPECT_EQ(ArtworkFile::read(dir.filePath("cover.svg")).bytes, png);
    // stuckReads is process-wide, so zero here means none of these reads was left running past its
    // limit.
    EXPECT_EQ(ArtworkFile::stuckReads(), 0);
}

TEST(Artwork, CoverPathsOfTheStreamGetTheSameChecks)
{
    // The adapter's line names a file; whatever it names, Norv reads it as any cover.
    QTemporaryDir dir;
    const QByteArray png = pngDeclaring(4, 4);
    ASSERT_TRUE(writeFile(dir.filePath("cover"), png));
    ASSERT_TRUE(writeFile(dir.filePath("bomb"), svgzBomb()));
    QByteArray large = png;
    large.resize(ArtworkFile::kMaxBytes + 1, '\0');
    ASSERT_TRUE(writeFile(dir.filePath("large"), large));
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("fifo")).constData(), 0600), 0);

    struct Case
    {
        const char *name;
        QString path;
        bool read;
    };
    const std::vector<Case> cases{
        {"raster file", dir.filePath("cover"), true},
        {"svgz bomb", dir.filePath("bomb"), false},
        {"one byte over the limit", dir.filePath("large"), false},
        {"FIFO", dir.filePath("fifo"), false},
        {"endless character device", "/dev/zero", false},
        {"missing", dir.filePath("missing"), false},
        {"relative path", "cover", false},
    };
    for (const Case &c : cases) {
        // Each case gets a fresh reader with readAdapterCover as the function that turns a named
        // path into bytes.
        MediaStreamReader reader(&ArtworkFile::readAdapterCover);
        // Serialising a one-element JSON array and cutting off its brackets yields the path as a
        // quoted, escaped JSON string that can be spliced into the line.
        const QByteArray line =
            R"({"type":"data","payload":{"playing":true,"title":"T","artworkPath":)" +
            QJsonDocument(QJsonArray{c.path}).toJson(QJsonDocument::Compact).mid(1).chopped(1) +
            "}}\n";
        const QList<MediaStreamUpdate> updates = reader.consume(line);
        // The line yields one update whether or not the cover is read; on a refusal only
        // artworkData is missing.
        ASSERT_EQ(updates.size(), 1) << c.name;
        EXPECT_EQ(updates[0].artworkData.has_value(), c.read) << c.name;
        if (c.read) {
            EXPECT_EQ(updates[0].artworkData, png);
        }
    }
}

TEST(Artwork, BlockedCoverReadsAreLeftBehindAndBounded)
{
    // A read blocked in the kernel (a stalled mount) is simulated by a reader that waits for
    // the test.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> started{0};
    // The reader counts its starts and then waits until the test releases it, so its bytes arrive
    // only after every limit below has passed.
    auto blocked = [&](const QString &) {
        ++started;
        released.wait();
        return ArtworkFile::Result{QByteArray("late"), QString()};
    };
    for (int i = 0; i < ArtworkFile::kMaxStuckReads; ++i) {
        // With a 1 ms limit each call gives up with "timed out" and leaves its read running, which
        // is how the stuck count climbs to kMaxStuckReads.
        const ArtworkFile::Result result = ArtworkFile::readWithin("/any", 1ms, blocked);
        EXPECT_EQ(result.refusal, "timed out");
        EXPECT_TRUE(result.bytes.isEmpty());
    }
    EXPECT_EQ(ArtworkFile::stuckReads(), ArtworkFile::kMaxStuckReads);
    // Once the count is at its maximum even a 60 s limit is refused at once, and started stays at
    // kMaxStuckReads, so no further read was begun.
    const ArtworkFile::Result refused = ArtworkFile::readWithin("/any", 60s, blocked);
    EXPECT_EQ(refused.refusal, "earlier reads still blocked");
    // The blocked reads run asynchronously, so the test waits until all of them have actually
    // started.
    EXPECT_TRUE(test::processEventsUntil([&] { return started == ArtworkFile::kMaxStuckReads; }));

    release.set_value();
    // Waiting for the count to return to 0 also means no blocked reader still refers to the
    // promise, future and counter on this stack when the test returns.
    EXPECT_TRUE(test::processEventsUntil([] { return ArtworkFile::stuckReads() == 0; }));
    const QByteArray png = pngDeclaring(4, 4);
    // With room again, a read that returns promptly comes through with its bytes.
    EXPECT_EQ(ArtworkFile::readWithin("/any", 60s,
                                      [&](const QString &) {
                                          return ArtworkFile::Result{png, QString()};
                                      })
                  .bytes,
              png);
}

TEST(Artwork, DataUrlsAreDecodedWithinTheLimit)
{
    const QByteArray png = pngDeclaring(4, 4);
    // Base64 and percent-encoded data URLs both decode to the original bytes.
    EXPECT_EQ(ArtworkFile::fromDataUrl("data:image/png;base64," + png.toBase64()).bytes, png);
    EXPECT_EQ(ArtworkFile::fromDataUrl("data:image/png," + png.toPercentEncoding()).bytes, png);
    // SVG content in a data URL is refused by content, as it is in a file.
    EXPECT_EQ(
        ArtworkFile::fromDataUrl("data:image/svg+xml;base64," + smallSvg().toBase64()).refusal,
        "not a raster image");
    QByteArray large = png;
    // Decoded data 1024 bytes over kMaxBytes is refused as too large.
    large.resize(ArtworkFile::kMaxBytes + 1024, '\0');
    EXPECT_EQ(ArtworkFile::fromDataUrl("data:image/png;base64," + large.toBase64()).refusal,
              "too large");
}

TEST(Artwork, AdapterGivesTheTrackWithoutCoverForHostileCoverFiles)
{
    test::PrivateSessionBus bus;
    ASSERT_TRUE(bus.isUp());
    const QString adapter = test::builtMediaAdapter();
    ASSERT_TRUE(QFileInfo(adapter).isExecutable()) << "build norv-media-adapter first";
    QTemporaryDir dir;
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("fifo.png")).constData(), 0600), 0);
    ASSERT_TRUE(writeFile(dir.filePath("bomb.svgz"), svgzBomb()));
    // A FIFO and the svgz bomb given as file URLs, and an http URL on port 9 that nothing may
    // fetch.
    const QStringList covers{
        QUrl::fromLocalFile(dir.filePath("fifo.png")).toString(),
        QUrl::fromLocalFile(dir.filePath("bomb.svgz")).toString(),
        // Not fetched: nothing listens there, and nothing is asked.
        QStringLiteral("http://127.0.0.1:9/cover.png"),
    };
    for (const QString &cover : covers) {
        // The fake player is given the cover URL as its last argument; the non-ASCII title checks
        // that the text arrives intact.
        test::PythonFake player("fake_mpris_player.py", {"hostile", "Playing", "Песня", "", cover});
        ASSERT_TRUE(player.ready()) << cover.toStdString();
        QtTimerScheduler scheduler;
        // The monitor's stream launches the built adapter through QtChildProcess and reads covers
        // the adapter names with readAdapterCover, while QtArtworkDecoder decodes and runs
        // decoding in the background.
        NowPlayingMonitor monitor(scheduler, nullptr,
                                  std::make_unique<IslandMediaRemoteStream>(
                                      scheduler, [adapter] { return std::optional(adapter); },
                                      QtChildProcess::factory(), &ArtworkFile::readAdapterCover),
                                  &QtArtworkDecoder::decode, &QtArtworkDecoder::runInBackground);
        // Waiting for the title proves the track came through even though its cover was hostile.
        EXPECT_TRUE(test::processEventsUntil([&] { return monitor.title().has_value(); }))
            << cover.toStdString();
        EXPECT_EQ(monitor.title(), QStringLiteral("Песня"));
        EXPECT_TRUE(monitor.artwork().isNull());
        EXPECT_FALSE(monitor.artworkPending()); // no cover bytes came at all
    }
}
