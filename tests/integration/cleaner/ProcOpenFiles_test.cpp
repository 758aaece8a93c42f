/*
 * Tests that ProcOpenFiles collects the device-and-inode identities of files that processes hold
 * open. The first test reads the live /proc and checks this process. The second builds a fake proc
 * tree under the fixture, where symlinks stand for descriptors, and passes its root to the
 * constructor.
 */
#include "platform/linux/cleaner/ProcOpenFiles.h"

#include "unit/cleaner/CleanerTestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace norv;
using norv::test::FixtureHome;

TEST(ProcOpenFiles, SeesAFileThisProcessHoldsOpen)
{
    FixtureHome fixture;
    const QString path = FixtureHome::file(fixture.tmp() + QStringLiteral("/held"), 4);
    const QString closed = FixtureHome::file(fixture.tmp() + QStringLiteral("/closed"), 4);
    QFile held(path);
    // `held` stays open until the end of the scope, so its identity is present exactly once while
    // openFiles() runs; `closed` was never opened and must be absent.
    ASSERT_TRUE(held.open(QIODevice::ReadOnly));
    const FileIdentitySet open = ProcOpenFiles().openFiles();
    EXPECT_EQ(open.count(test::identityOf(path)), 1u);
    EXPECT_EQ(open.count(test::identityOf(closed)), 0u);
}

TEST(ProcOpenFiles, ReadsAProcLayoutAndSkipsWhatIsNotAProcessOrAFile)
{
    // /proc/<pid>/fd/<n> are links to what each descriptor holds: files, sockets, pipes.
    FixtureHome fixture;
    const QString proc = fixture.base + QStringLiteral("/proc");
    const QString log = FixtureHome::file(fixture.tmp() + QStringLiteral("/app.log"));
    const QString other = FixtureHome::file(fixture.tmp() + QStringLiteral("/other"));
    // Three process folders: 1234 holds a file, a socket and a folder, while self and 99 have
    // names that do not fit the process and descriptor pattern.
    QDir().mkpath(proc + QStringLiteral("/1234/fd"));
    QDir().mkpath(proc + QStringLiteral("/self/fd"));
    QDir().mkpath(proc + QStringLiteral("/99/fd"));
    QFile::link(log, proc + QStringLiteral("/1234/fd/3"));
    QFile::link(QStringLiteral("socket:[4711]"), proc + QStringLiteral("/1234/fd/4"));
    QFile::link(fixture.tmp(), proc + QStringLiteral("/1234/fd/5"));
    QFile::link(other, proc + QStringLiteral("/self/fd/3"));
    QFile::link(other, proc + QStringLiteral("/99/fd/notanumber"));
    FixtureHome::file(proc + QStringLiteral("/uptime"));
    const FileIdentitySet open = ProcOpenFiles(proc).openFiles();
    // The expected set holds only the log's identity. So 1234/fd/4 (socket), 1234/fd/5 (a folder),
    // the self folder, the non-numeric descriptor name and the top-level uptime file all add
    // nothing.
    EXPECT_EQ(open, FileIdentitySet{test::identityOf(log)});
    // A proc root that does not exist yields an empty set rather than a failure.
    EXPECT_TRUE(ProcOpenFiles(fixture.base + QStringLiteral("/missing")).openFiles().empty());
}
