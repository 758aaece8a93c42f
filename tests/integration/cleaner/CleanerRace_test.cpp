#include "core/cleaner/CleanerDeleter.h"
#include "core/cleaner/CleanerEngine.h"
#include "core/cleaner/CleanerHistoryStore.h"
#include "core/settings/PreferencesStore.h"
#include "unit/cleaner/CleanerTestSupport.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <thread>

using namespace norv;
using norv::test::FixtureHome;

namespace {

/** Names, sizes and contents of every file below `root`, as one digest. */
QByteArray treeDigest(const QString &root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    files.sort();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString &path : files) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        hash.addData(path.toUtf8());
        hash.addData(file.readAll());
    }
    return hash.result().toHex() + ":" + QByteArray::number(files.size());
}

/** Swaps `folder` for a link to `target` and back, until stopped. Counts whole swaps. */
class Swapper
{
public:
    Swapper(const QString &folder, const QString &target)
        : m_folder(QFile::encodeName(folder))
        , m_aside(QFile::encodeName(folder + QStringLiteral(".aside")))
        , m_target(QFile::encodeName(target))
    {
        m_thread = std::thread([this] { run(); });
    }
    ~Swapper() { stop(); }
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    std::atomic_long swaps{0};

private:
    void run()
    {
        while (!m_stop) {
            if (std::rename(m_folder.constData(), m_aside.constData()) != 0)
                continue;
            ::symlink(m_target.constData(), m_folder.constData());
            ::unlink(m_folder.constData());
            std::rename(m_aside.constData(), m_folder.constData());
            ++swaps;
        }
    }
    QByteArray m_folder, m_aside, m_target;
    std::atomic_bool m_stop{false};
    std::thread m_thread;
};

void fillTree(const QString &root, int count)
{
    for (int i = 0; i < count; ++i)
        FixtureHome::file(root + QStringLiteral("/s%1/f%2").arg(i % 20).arg(i), 16, 1);
}

} // namespace

TEST(CleanerRace, FolderSwappedForALinkDuringACleanNeverReachesTheCanary)
{
    FixtureHome fixture;
    const QString root = fixture.base + QStringLiteral("/work");
    const QString victim = root + QStringLiteral("/victim");
    const QString upper = root + QStringLiteral("/upper");
    const QString canary = fixture.base + QStringLiteral("/canary");
    // Trees of 2500 files each: the race is on at every delete while a swapper runs, and a clean
    // of this size stays within the wait below in a sanitizer build too.
    constexpr int kFilesPerTree = 2500;
    fillTree(victim, kFilesPerTree);
    fillTree(upper, kFilesPerTree);
    fillTree(canary, 2000);
    const QByteArray before = treeDigest(canary);

    auto store = PreferencesStore::inMemory();
    test::ManualClock clock;
    CleanerHistoryStore history(*store, clock);
    CleanerEngine engine(*store, history, clock, fixture.locations(), nullptr, ::geteuid());
    engine.addCustomRoot(root);
    QSignalSpy scanned(&engine, &CleanerEngine::scanFinished);
    engine.scan({CleanerCategory::customLocations});
    ASSERT_TRUE(test::processEventsUntil([&] { return scanned.count() > 0; }));
    ASSERT_EQ(engine.categoryResults().at(0).items.size(), 2 * kFilesPerTree);
    engine.toggleCategory(CleanerCategory::customLocations, true);

    // While the clean runs, swap a folder that holds files, and in another branch a folder one
    // level further up, each for a link into the canary tree.
    QSignalSpy cleaned(&engine, &CleanerEngine::cleanFinished);
    Swapper inner(victim + QStringLiteral("/s3"), canary + QStringLiteral("/s3"));
    Swapper outer(upper, canary);
    const long innerBefore = inner.swaps, outerBefore = outer.swaps;
    engine.cleanSelected();
    ASSERT_TRUE(test::processEventsUntil([&] { return cleaned.count() > 0; }));
    const long during = inner.swaps - innerBefore + outer.swaps - outerBefore;
    inner.stop();
    outer.stop();

    EXPECT_EQ(treeDigest(canary), before);
    EXPECT_EQ(engine.phase().kind, CleanerPhase::Kind::completed);
    std::printf("[ race ] %ld swaps during the clean; freed %lld of %d bytes\n", during,
                engine.phase().freedBytes, 2 * kFilesPerTree * 16);
    // The safety is the canary's digest above; how many swaps a loaded machine fits into the
    // clean varies, but the race must have been on.
    EXPECT_GT(during, 0);
}

TEST(CleanerRace, DeleterAloneRefusesEverySwappedPath)
{
    for (bool openat2 : {true, false}) {
        SCOPED_TRACE(openat2);
        FixtureHome fixture;
        const QString victim = fixture.base + QStringLiteral("/work/victim");
        const QString canary = fixture.base + QStringLiteral("/canary");
        fillTree(victim, 4000);
        fillTree(canary, 4000);
        const QByteArray before = treeDigest(canary);
        // Items that name the canary's files by the victim's path, with the canary's identities:
        // the worst case, where even the identity check would pass through a followed link.
        QList<CleanerItem> items;
        QDirIterator it(canary, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const FileIdentity id = test::identityOf(path);
            items.append({QUuid::createUuid(), QFile::encodeName(victim + path.mid(canary.size())),
                          CleanerCategory::customLocations, 16, id.device, id.inode});
        }
        Swapper swapper(victim, canary);
        CleanerDeleter deleter(::geteuid());
        deleter.setUseOpenat2(openat2);
        // Rounds go on until the swapper has raced them a hundred times, however slowly a loaded
        // machine lets it run (with a cap, so a stalled swapper ends the test).
        for (int round = 0; round < 500 && (round < 5 || swapper.swaps < 100); ++round) {
            for (const CleanerItem &item : items)
                EXPECT_NE(deleter.remove(item).outcome, CleanerDeleter::Outcome::deleted);
        }
        swapper.stop();
        std::printf("[ race ] %ld swaps\n", long(swapper.swaps));
        EXPECT_GT(swapper.swaps, 0);
        EXPECT_EQ(treeDigest(canary), before);
    }
}

TEST(CleanerDeleter, RemovesOnlyTheRecordedRegularFile)
{
    FixtureHome fixture;
    const QString path = FixtureHome::file(fixture.tmp() + QStringLiteral("/a/b"), 5);
    const FileIdentity id = test::identityOf(path);
    const CleanerItem item{QUuid::createUuid(),
                           QFile::encodeName(path),
                           CleanerCategory::userTempFiles,
                           5,
                           id.device,
                           id.inode};
    CleanerDeleter deleter(::geteuid());
    CleanerItem wrongInode = item;
    wrongInode.inode += 1;
    EXPECT_EQ(deleter.remove(wrongInode).outcome, CleanerDeleter::Outcome::changed);
    CleanerDeleter otherOwner(::geteuid() + 1);
    EXPECT_EQ(otherOwner.remove(item).outcome, CleanerDeleter::Outcome::changed);
    CleanerItem climbing = item;
    climbing.nativePath = QFile::encodeName(fixture.tmp() + QStringLiteral("/a/../a/b"));
    EXPECT_EQ(deleter.remove(climbing).outcome, CleanerDeleter::Outcome::failed);
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(deleter.remove(item).outcome, CleanerDeleter::Outcome::deleted);
    EXPECT_FALSE(QFile::exists(path));
    // Removed already (by this or another clean): gone, which is neither freed nor a failure.
    const CleanerDeleter::Result again = deleter.remove(item);
    EXPECT_EQ(again.outcome, CleanerDeleter::Outcome::gone);
}
