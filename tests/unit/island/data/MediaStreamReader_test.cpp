#include "core/island/data/MediaStreamReader.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace norv;

namespace {

QByteArray fixture(const QString &name)
{
    QFile file(test::dataDir() + QStringLiteral("/island/data/media/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(file.fileName());
    return file.readAll();
}

QList<MediaStreamUpdate> expectedUpdates(const QString &name)
{
    QList<MediaStreamUpdate> out;
    for (const QJsonValue &value : QJsonDocument::fromJson(fixture(name)).array()) {
        const QJsonObject o = value.toObject();
        MediaStreamUpdate u;
        if (o.value("stop").toBool()) {
            out.append(u);
            continue;
        }
        u.title = o.value("title").toString();
        if (o.contains("artist"))
            u.artist = o.value("artist").toString();
        if (o.contains("album"))
            u.album = o.value("album").toString();
        u.isPlaying = o.value("playing").toBool();
        if (o.contains("artworkBase64"))
            u.artworkData = QByteArray::fromBase64(o.value("artworkBase64").toString().toLatin1());
        out.append(u);
    }
    return out;
}

std::string describe(const QList<MediaStreamUpdate> &updates)
{
    QStringList parts;
    for (const MediaStreamUpdate &u : updates)
        parts.append(QStringLiteral("{%1|%2|%3|%4|%5}")
                         .arg(u.title.value_or("<none>"), u.artist.value_or("<none>"),
                              u.album.value_or("<none>"), u.isPlaying ? "playing" : "paused",
                              u.artworkData ? QString::fromLatin1(u.artworkData->toBase64())
                                            : QStringLiteral("<no art>")));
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
        MediaStreamReader reader;
        QList<MediaStreamUpdate> got;
        for (const QString &chunk : c.chunks)
            got += reader.consume(fixture(chunk));
        const QList<MediaStreamUpdate> want = expectedUpdates(c.updates);
        EXPECT_EQ(got, want) << "got:\n"
                             << describe(got) << "\nwant:\n"
                             << describe(want) << "\n(" << qPrintable(c.updates) << ")";
        EXPECT_EQ(reader.pendingBytes(), 0);
    }
}

TEST(MediaStreamReader, CyrillicLineSplitAtEveryByteGivesOneUpdate)
{
    const QByteArray line =
        QStringLiteral("{\"type\":\"data\",\"payload\":{\"playing\":true,\"title\":\"Кино — "
                       "Группа крови\",\"artist\":\"Виктор Цой\"}}\n")
            .toUtf8();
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
    const QByteArray huge = "{\"type\":\"data\",\"payload\":{\"playing\":true,\"title\":\"" +
                            QByteArray(9 * 1024 * 1024, 'x') + "\"}}\n";
    const QByteArray next = "{\"payload\":{\"playing\":true,\"title\":\"After\"}}\n";
    QList<MediaStreamUpdate> got;
    // Fed in 64 KiB reads, as a pipe delivers it.
    const QByteArray all = huge + next;
    for (qsizetype at = 0; at < all.size(); at += 65536) {
        got += reader.consume(all.mid(at, 65536));
        EXPECT_LE(reader.pendingBytes(), MediaStreamReader::kMaxLineBytes);
    }
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].title, QStringLiteral("After"));
    EXPECT_EQ(reader.droppedLines(), 1);
}

TEST(MediaStreamReader, OnePassReaderAgreesWithQJsonDocumentOnMutatedLines)
{
    QList<QByteArray> lines = fixture("parsing.stream").split('\n');
    lines += {
        R"({"type":"data","payload":{"playing":true,"title":"Esc \"q\" \u041a","artist":"A\\B"}})",
        R"( { "payload" : { "playing" : false , "title" : "Spaced" } , "extra" : null } )",
        R"({"type":"data","payload":{"playing":true,"title":"T","unknown":[1,2]}})",
        R"({"type":"data","payload":{"playing":true,"title":"T","title":"Twice"}})",
        R"({"type":null,"payload":{"playing":null,"title":"Nulls","artist":null}})",
        R"({"type":"data","payload":{"playing":true,"title":1}})",
        R"({"type":"data","payload":{"playing":true,"title":true}})",
        R"({"type":"data","payload":{"playing":true,"title":"Art","artworkData":"aGVsbG8="}})",
        "{\"type\":\"data\",\"payload\":{\"playing\":true,\"title\":\"bad \xC3\x28 utf8\"}}",
        "{\"type\":\"data\",\"payload\":{\"playing\":true,\"title\":\"ctl \x01\"}}",
    };
    const QByteArray replacements = "\"{}:,\\ x\x80";
    int compared = 0;
    for (const QByteArray &line : lines) {
        if (line.isEmpty())
            continue;
        QList<QByteArray> variants{line};
        for (qsizetype cut = 0; cut < line.size(); ++cut)
            variants.append(line.left(cut));
        for (qsizetype at = 0; at < line.size(); at += 3) {
            for (char r : replacements) {
                QByteArray mutated = line;
                mutated[at] = r;
                variants.append(mutated);
            }
        }
        for (const QByteArray &variant : variants) {
            ASSERT_EQ(MediaStreamReader::parseLine(variant),
                      MediaStreamReader::parseLineWithQt(variant))
                << variant.toStdString();
            ++compared;
        }
    }
    EXPECT_GT(compared, 5000);
}

TEST(MediaStreamReader, ArtworkBase64DecodesLikeQt)
{
    QRandomGenerator random(7);
    for (int size : {0, 1, 2, 3, 4, 5, 100, 4097}) {
        QByteArray bytes(size, Qt::Uninitialized);
        for (char &b : bytes)
            b = char(random.bounded(256));
        QByteArray text = bytes.toBase64();
        if (size == 100)
            text.insert(10, "\n  \t"); // characters outside the alphabet are ignored
        const QByteArray line = R"({"payload":{"playing":true,"title":"A","artworkData":")" +
                                text.replace("\n", "\\n") + R"("}})";
        const auto update = MediaStreamReader::parseLine(line);
        ASSERT_TRUE(update);
        if (size == 0) {
            EXPECT_FALSE(update->artworkData);
            continue;
        }
        EXPECT_EQ(update->artworkData, bytes) << size;
        EXPECT_EQ(update->artworkData, MediaStreamReader::parseLineWithQt(line)->artworkData);
    }
}
