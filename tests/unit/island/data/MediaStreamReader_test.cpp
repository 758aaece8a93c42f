/*
 * Tests MediaStreamReader, which turns a byte stream of newline-ended JSON lines into
 * MediaStreamUpdate values. The cases are golden fixture streams, a line cut at every byte, an
 * oversized line fed in pipe-sized pieces, and lines carrying artwork paths. Each case builds a
 * fresh reader, calls consume once per chunk and appends the returned lists, then checks
 * pendingBytes, droppedLines or the paths handed to the cover reader. Expected updates for the
 * golden streams come from a JSON array file that expectedUpdates decodes into the same struct.
 */
#include "core/island/data/media/MediaStreamReader.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace norv;

namespace {

// Reads a file from the media fixture directory. A failed open is only a non-fatal expectation and
// readAll then gives an empty array, so the test goes on and fails later at the comparison, with
// the file name already printed.
QByteArray fixture(const QString &name)
{
    QFile file(test::dataDir() + QStringLiteral("/island/data/media/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(file.fileName());
    return file.readAll();
}

QList<MediaStreamUpdate> expectedUpdates(const QString &name)
{
    QList<MediaStreamUpdate> out;
    // Each array element becomes one expected update, in file order, so the fixture order must
    // match the order the reader emits.
    for (const QJsonValue &value : QJsonDocument::fromJson(fixture(name)).array()) {
        const QJsonObject o = value.toObject();
        MediaStreamUpdate u;
        // An element with "stop" true stays a default-constructed update with every field unset,
        // the same value the monitor tests use for the player leaving.
        if (o.value("stop").toBool()) {
            out.append(u);
            continue;
        }
        u.title = o.value("title").toString();
        // Optional fields are set only when the key exists, so a missing "artist" compares equal
        // to an update the reader left unset and not to an empty string.
        if (o.contains("artist"))
            u.artist = o.value("artist").toString();
        if (o.contains("album"))
            u.album = o.value("album").toString();
        // A missing "playing" key reads as false.
        u.isPlaying = o.value("playing").toBool();
        if (o.contains("artworkPath"))
            u.artworkPath = o.value("artworkPath").toString();
        out.append(u);
    }
    return out;
}

// Prints one line per update with placeholders for unset fields, so a failed list comparison shows
// which field differs; artworkData is not printed.
std::string describe(const QList<MediaStreamUpdate> &updates)
{
    QStringList parts;
    for (const MediaStreamUpdate &u : updates)
        parts.append(QStringLiteral("{%1|%2|%3|%4|%5}")
                         .arg(u.title.value_or("<none>"), u.artist.value_or("<none>"),
                              u.album.value_or("<none>"), u.isPlaying ? "playing" : "paused",
                              u.artworkPath.value_or(QStringLiteral("<no art>"))));
    return parts.join('\n').toStdString();
}

} // namespace

TEST(MediaStreamReader, GoldenStreamsGiveTheirUpdates)
{
    struct Case
    {
        QStringList chunks;
        QString updates;
    };
    const std::vector<Case> cases{
        {{"parsing.stream"}, "parsing.updates.json"},
        {{"chunks-a.stream", "chunks-b.stream"}, "chunks.updates.json"},
    };
    for (const Case &c : cases) {
        // A new reader per case, so bytes left pending by one stream cannot join the next.
        MediaStreamReader reader;
        QList<MediaStreamUpdate> got;
        for (const QString &chunk : c.chunks)
            got += reader.consume(fixture(chunk));
        const QList<MediaStreamUpdate> want = expectedUpdates(c.updates);
        EXPECT_EQ(got, want) << "got:\n"
                             << describe(got) << "\nwant:\n"
                             << describe(want) << "\n(" << qPrintable(c.updates) << ")";
        // After the last chunk no partial line may remain buffered.
        EXPECT_EQ(reader.pendingBytes(), 0);
    }
}

TEST(MediaStreamReader, CyrillicLineSplitAtEveryByteGivesOneUpdate)
{
    const QByteArray line =
        QStringLiteral("{\"type\":\"data\",\"payload\":{\"playing\":true,\"title\":\"Кино — "
                       "Группа крови\",\"artist\":\"Виктор Цой\"}}\n")
            .toUtf8();
    // Every cut from 1 to size-1 is tried, which includes cuts inside the multi-byte UTF-8
    // sequences of the Cyrillic letters and the dash, so the reader has to buffer raw bytes and
    // decode only whole lines.
    for (qsizetype split = 1; split < line.size(); ++split) {
        MediaStreamReader reader;
        QList<MediaStreamUpdate> got = reader.consume(line.left(split));
        got += reader.consume(line.mid(split));
        ASSERT_EQ(got.size(), 1) << "split at " << split;
        EXPECT_EQ(got[0].title, QStringLiteral("Кино — Группа крови")) << "split at " << split;
        EXPECT_EQ(got[0].artist, QStringLiteral("Виктор Цой")) << "split at " << split;
    }
}

TEST(MediaStreamReader, OverlongLineIsDroppedAndTheNextLineIsRead)
{
    MediaStreamReader reader;
    // The title alone is 9 MiB, and the test expects this line to be dropped, so it has to exceed
    // kMaxLineBytes.
    const QByteArray huge = "{\"type\":\"data\",\"payload\":{\"playing\":true,\"title\":\"" +
                            QByteArray(9 * 1024 * 1024, 'x') + "\"}}\n";
    // This line has no "type" field and is still expected to give an update.
    const QByteArray next = "{\"payload\":{\"playing\":true,\"title\":\"After\"}}\n";
    QList<MediaStreamUpdate> got;
    // Fed in 64 KiB reads, as a pipe delivers it.
    const QByteArray all = huge + next;
    // 9 MiB is 144 slices of 64 KiB, and the JSON around it adds a 145th. The buffer is checked
    // after every slice, so the reader has to discard an overlong line while it is still arriving,
    // not once its newline shows up.
    for (qsizetype at = 0; at < all.size(); at += 65536) {
        got += reader.consume(all.mid(at, 65536));
        EXPECT_LE(reader.pendingBytes(), MediaStreamReader::kMaxLineBytes);
    }
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].title, QStringLiteral("After"));
    // Only the overlong line is counted, and reading resumes cleanly at the line after its
    // newline.
    EXPECT_EQ(reader.droppedLines(), 1);
}

TEST(MediaStreamReader, CoverPathsAreReadThroughTheCoverReaderOncePerPath)
{
    QStringList asked;
    // The cover reader records every path it is asked for and returns empty bytes for paths ending
    // in "refused", so a refused read can be told apart from a successful one.
    MediaStreamReader reader([&asked](const QString &path) {
        asked.append(path);
        return path.endsWith("refused") ? QByteArray() : ("bytes of " + path).toUtf8();
    });
    auto line = [](const char *title, const char *path) {
        return R"({"type":"data","payload":{"playing":true,"title":")" + QByteArray(title) +
               R"(","artworkPath":")" + QByteArray(path) + "\"}}\n";
    };
    const QList<MediaStreamUpdate> got =
        reader.consume(line("A", "/run/c1") + line("A paused", "/run/c1") + line("B", "/run/c2") +
                       line("C", "/run/refused") + line("D", "relative") +
                       "{\"payload\":{\"playing\":true,\"title\":\"E\"}}\n");
    // Six lines in, six updates out: a refused, relative or missing path never drops the track
    // itself.
    ASSERT_EQ(got.size(), 6);
    struct Want
    {
        std::optional<QString> path;
        std::optional<QByteArray> bytes;
    };
    const Want want[] = {
        {"/run/c1", "bytes of /run/c1"},
        // The same path again: the same bytes, not read again.
        {"/run/c1", "bytes of /run/c1"},
        {"/run/c2", "bytes of /run/c2"},
        // A refused file gives no cover, the track still shows.
        {"/run/refused", std::nullopt},
        // Only absolute paths are read at all.
        {std::nullopt, std::nullopt},
        {std::nullopt, std::nullopt},
    };
    // Each update is compared with the row of the same index in want, checking both the kept path
    // and the bytes read for it.
    for (qsizetype i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].artworkPath, want[i].path) << i;
        EXPECT_EQ(got[i].artworkData, want[i].bytes) << i;
    }
    // Only three reads: the repeated /run/c1 is not read again, the relative path is never asked
    // for, and the last line has no path.
    EXPECT_EQ(asked, (QStringList{"/run/c1", "/run/c2", "/run/refused"}));

    // Without a cover reader the path is kept and nothing is read.
    MediaStreamReader plain;
    // A reader built without a cover reader.
    const QList<MediaStreamUpdate> unread = plain.consume(line("A", "/run/c1"));
    ASSERT_EQ(unread.size(), 1);
    EXPECT_EQ(unread[0].artworkPath, QStringLiteral("/run/c1"));
    EXPECT_FALSE(unread[0].artworkData);
}
