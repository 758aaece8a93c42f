/*
 * Checks which files CleanerScanner::scanCategory lists for each category, using a fresh
 * FixtureHome per test. Files are planted at chosen depths, ages, names and owners, and each scan
 * is compared with the sorted list of paths expected. Every scan goes through listed(), which also
 * checks per-item invariants. Each test builds its scanner from the fixture's locations and the
 * current effective uid, so ownership and open-file filtering are judged against the running user.
 */
#include "core/cleaner/CleanerScanner.h"

#include "unit/cleaner/CleanerTestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace norv;
using norv::test::FixtureHome;

namespace {

// The roots passed are the allowlist plus any custom roots, and the time comes from a ManualClock
// so file ages are measured against a fixed now. Each item must carry the scanned category, at
// least one byte and a non-null id. Sorting makes the comparison independent of walk order.
QStringList listed(const CleanerScanner &scanner, CleanerCategory category, const QString &base,
                   const QStringList &customRoots = {}, const FileIdentitySet &open = {})
{
    const QStringList roots = scanner.locations().allowlist() + customRoots;
    QStringList paths;
    for (const CleanerItem &item :
         scanner.scanCategory(category, roots, customRoots, test::ManualClock().now(), open)) {
        EXPECT_EQ(item.category, category);
        EXPECT_GE(item.sizeBytes, 1);
        EXPECT_FALSE(item.id.isNull());
        // The base prefix is cut off, so expectations read relative to it; with an empty base the
        // full path comes back.
        paths.append(item.path().mid(base.size()));
    }
    paths.sort();
    return paths;
}

} // namespace

class CleanerScannerTest : public ::testing::Test
{
protected:
    // A new scanner per call, built from the fixture's current locations; its SafetyValidator gets
    // the user folder names, and the uid is the one files must belong to.
    CleanerScanner scanner() const
    {
        const CleanerLocations locations = fixture.locations();
        return CleanerScanner(locations, SafetyValidator(locations.userDirComponents), ::geteuid());
    }
    FixtureHome fixture;
};

TEST_F(CleanerScannerTest, TempFolderHonoursDepthHiddenEmptyAndLinks)
{
    const QString t = fixture.tmp();
    // depthPath(t, 6, name) puts the file under d1 to d5, so its own level is six; the file at
    // level seven is expected to be past the temp folder's reach.
    FixtureHome::file(FixtureHome::depthPath(t, 1, QStringLiteral("a")));
    FixtureHome::file(FixtureHome::depthPath(t, 6, QStringLiteral("deep6")));
    FixtureHome::file(FixtureHome::depthPath(t, 7, QStringLiteral("deep7")));
    FixtureHome::file(t + QStringLiteral("/.hidden"));
    FixtureHome::file(t + QStringLiteral("/.hiddendir/inside"));
    // A zero-byte file is expected to be left out, which matches listed() demanding at least one
    // byte per item.
    FixtureHome::file(t + QStringLiteral("/empty"), 0);
    FixtureHome::file(fixture.base + QStringLiteral("/outside/target"));
    // A link to a file and a link to a folder outside; neither the link nor what it points at may
    // appear.
    QFile::link(fixture.base + QStringLiteral("/outside/target"), t + QStringLiteral("/filelink"));
    QFile::link(fixture.base + QStringLiteral("/outside"), t + QStringLiteral("/dirlink"));
    FixtureHome::file(t + QStringLiteral("/Documents/report.txt"));
    FixtureHome::file(t + QStringLiteral("/x.sqlite"));
    EXPECT_EQ(listed(scanner(), CleanerCategory::userTempFiles, t),
              (QStringList{QStringLiteral("/a"), QStringLiteral("/d1/d2/d3/d4/d5/deep6")}));
}

// Every expected file is 15 days old and has a log-like name or lies under a logs or log folder;
// young.log, at 13 days, shows the age bar lies between those two ages.
TEST_F(CleanerScannerTest, LogsNeedAgeAndALogName)
{
    const QString s = fixture.state();
    const QStringList expected{QStringLiteral("/app/logs/events"),
                               QStringLiteral("/app/old.log"),
                               QStringLiteral("/app/rot.log.1"),
                               QStringLiteral("/app/rot.log.12"),
                               QStringLiteral("/app/rot.log.gz"),
                               QStringLiteral("/app/rot.log.old"),
                               QStringLiteral("/log/x")};
    for (const QString &name : expected)
        FixtureHome::file(s + name, 10, 15);
    FixtureHome::file(s + QStringLiteral("/app/young.log"), 10, 13);
    FixtureHome::file(s + QStringLiteral("/app/history"), 10, 15); // shell history: never
    FixtureHome::file(s + QStringLiteral("/app/rot.log.bak"), 10, 15);
    // A rotation suffix must be a number, gz or old: a bare trailing dot and .bak do not count,
    // nor does "catalog" merely containing "log".
    FixtureHome::file(s + QStringLiteral("/app/rot.log."), 10, 15);
    FixtureHome::file(s + QStringLiteral("/app/catalog"), 10, 15);
    // At level seven even a 30-day-old log is out of reach.
    FixtureHome::file(FixtureHome::depthPath(s, 7, QStringLiteral("too-deep.log")), 10, 30);
    EXPECT_EQ(listed(scanner(), CleanerCategory::diagnosticLogs, s), expected);
}

// Only lowercase .deb and .rpm endings count (c.DEB and d.deb.part stay), and level four is the
// deepest listed: e.deb at four is found, f.deb at five is not.
TEST_F(CleanerScannerTest, InstallerLeftoversAreDebAndRpmWithinFourLevels)
{
    const QString t = fixture.tmp();
    FixtureHome::file(t + QStringLiteral("/a.deb"));
    FixtureHome::file(t + QStringLiteral("/b.rpm"));
    FixtureHome::file(t + QStringLiteral("/c.DEB"));
    FixtureHome::file(t + QStringLiteral("/d.deb.part"));
    FixtureHome::file(FixtureHome::depthPath(t, 4, QStringLiteral("e.deb")));
    FixtureHome::file(FixtureHome::depthPath(t, 5, QStringLiteral("f.deb")));
    EXPECT_EQ(listed(scanner(), CleanerCategory::installerLeftovers, t),
              (QStringList{QStringLiteral("/a.deb"), QStringLiteral("/b.rpm"),
                           QStringLiteral("/d1/d2/d3/e.deb")}));
}

// Browser profile caches are skipped by userCaches. Under .npm only _cacache belongs to devCaches.
// Under .gradle, caches does.
TEST_F(CleanerScannerTest, CachesSkipBrowserProfilesAndDevCachesFindTheirRoots)
{
    const QString c = fixture.cache();
    FixtureHome::file(c + QStringLiteral("/app/blob"));
    FixtureHome::file(c + QStringLiteral("/google-chrome/Default/Cache/f"));
    FixtureHome::file(c + QStringLiteral("/mozilla/firefox/p.default/cache2/f"));
    FixtureHome::file(c + QStringLiteral("/pip/http/ab/cd"));
    FixtureHome::file(fixture.home + QStringLiteral("/.npm/_cacache/content-v2/x"));
    FixtureHome::file(fixture.home + QStringLiteral("/.npm/other/x"));
    FixtureHome::file(fixture.home + QStringLiteral("/.gradle/caches/modules/y"));
    // pip's cache lies inside the cache home, but it is the developer caches' own.
    EXPECT_EQ(listed(scanner(), CleanerCategory::userCaches, fixture.home),
              QStringList{QStringLiteral("/.cache/app/blob")});
    EXPECT_EQ(listed(scanner(), CleanerCategory::devCaches, fixture.home),
              (QStringList{QStringLiteral("/.cache/pip/http/ab/cd"),
                           QStringLiteral("/.gradle/caches/modules/y"),
                           QStringLiteral("/.npm/_cacache/content-v2/x")}));
}

TEST_F(CleanerScannerTest, EachPlanStopsAtItsDepth)
{
    // A file at the plan's depth is listed, one a level deeper is not (the temporary folder,
    // installer packages and logs have their own cases above).
    struct Plan
    {
        CleanerCategory category;
        QString root;
        int depth;
    };
    // Depths per plan: seven for the user cache, ten for the shared temp folder, six under npm's
    // _cacache.
    const QList<Plan> plans{
        {CleanerCategory::userCaches, fixture.cache() + QStringLiteral("/app"), 8 - 1},
        {CleanerCategory::appTempFiles, fixture.varTmp(), 10},
        {CleanerCategory::devCaches, fixture.home + QStringLiteral("/.npm/_cacache"), 6},
    };
    for (const Plan &plan : plans) {
        SCOPED_TRACE(int(plan.category));
        const QString atDepth = FixtureHome::depthPath(plan.root, plan.depth, QStringLiteral("in"));
        FixtureHome::file(atDepth);
        FixtureHome::file(FixtureHome::depthPath(plan.root, plan.depth + 1, QStringLiteral("out")));
        // An empty base keeps full paths, so they compare directly with depthPath's output.
        const QStringList found = listed(scanner(), plan.category, QString());
        EXPECT_TRUE(found.contains(atDepth)) << found.join(QLatin1Char(' ')).toStdString();
        EXPECT_FALSE(found.contains(
            FixtureHome::depthPath(plan.root, plan.depth + 1, QStringLiteral("out"))));
    }
}

// young.bin is one day old and is still listed, so custom folders have no age bar; level 14 is
// found and level 15 is not.
TEST_F(CleanerScannerTest, CustomRootsGoFourteenDeepWithoutAgeLimitAndSkipProtectedFolders)
{
    const QString s = fixture.state();
    FixtureHome::file(FixtureHome::depthPath(s, 7, QStringLiteral("young.bin")), 10, 1);
    // A log in the state folder stays the logs' own, even when too young or too deep for them.
    FixtureHome::file(FixtureHome::depthPath(s, 7, QStringLiteral("young.log")), 10, 1);
    FixtureHome::file(FixtureHome::depthPath(s, 14, QStringLiteral("f14")), 10, 1);
    FixtureHome::file(FixtureHome::depthPath(s, 15, QStringLiteral("f15")), 10, 1);
    // young.log is too young and too deep for the logs, and custom folders leave it to them, so
    // nobody lists it.
    EXPECT_TRUE(listed(scanner(), CleanerCategory::diagnosticLogs, s).isEmpty());
    EXPECT_EQ(listed(scanner(), CleanerCategory::customLocations, s, {s}),
              (QStringList{QStringLiteral("/d1/d2/d3/d4/d5/d6/d7/d8/d9/d10/d11/d12/d13/f14"),
                           QStringLiteral("/d1/d2/d3/d4/d5/d6/young.bin")}));

    const QString downloads = fixture.home + QStringLiteral("/Downloads");
    FixtureHome::file(downloads + QStringLiteral("/junk/a"));
    // Downloads is a protected user folder, so adding it as a custom root yields nothing even with
    // junk inside.
    EXPECT_TRUE(
        listed(scanner(), CleanerCategory::customLocations, downloads, {downloads}).isEmpty());
    // A custom folder reached through a link yields nothing.
    const QString linked = fixture.home + QStringLiteral("/statelink");
    QFile::link(s, linked);
    EXPECT_TRUE(listed(scanner(), CleanerCategory::customLocations, linked, {linked}).isEmpty());
}

TEST_F(CleanerScannerTest, OnlyOwnClosedFilesAreListed)
{
    const QString t = fixture.tmp();
    const QString mine = FixtureHome::file(t + QStringLiteral("/mine"));
    const QString open = FixtureHome::file(t + QStringLiteral("/open"));
    // The open file is matched by its device and inode from lstat; listing it would be wrong while
    // something holds it.
    FileIdentitySet inUse{test::identityOf(open)};
    EXPECT_EQ(listed(scanner(), CleanerCategory::userTempFiles, t, {}, inUse),
              QStringList{QStringLiteral("/mine")});

    const CleanerLocations locations = fixture.locations();
    // A scanner for another uid sees only files it does not own, so it lists none of them.
    const CleanerScanner other(locations, SafetyValidator(), ::geteuid() + 1);
    EXPECT_TRUE(listed(other, CleanerCategory::userTempFiles, t).isEmpty());
    if (::geteuid() == 0) {
        // Running as root reaches every user's temp files: only root's own may be listed.
        ASSERT_EQ(::chown(QFile::encodeName(mine).constData(), 4242, 4242), 0);
        EXPECT_EQ(listed(scanner(), CleanerCategory::userTempFiles, t),
                  QStringList{QStringLiteral("/open")});
    }
}

TEST_F(CleanerScannerTest, MissingRootYieldsNothing)
{
    FixtureHome::file(fixture.tmp() + QStringLiteral("/a"));
    QDir(fixture.tmp()).removeRecursively();
    // A root that no longer exists gives an empty result rather than an error.
    EXPECT_TRUE(listed(scanner(), CleanerCategory::userTempFiles, fixture.tmp()).isEmpty());
}
