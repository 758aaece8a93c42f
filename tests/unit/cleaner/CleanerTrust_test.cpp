// What the cleaner may touch on a real home: one category per file, roots it can trust, folders
// the user adds, one file system per root, hard links and the age of temp files.

#include "core/cleaner/CleanLock.h"
#include "core/cleaner/CleanerEngine.h"
#include "core/cleaner/CleanerHistoryStore.h"
#include "core/settings/PreferencesStore.h"
#include "unit/cleaner/CleanerTestSupport.h"

#include <QSemaphore>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

using namespace norv;
using norv::test::allCategories;
using norv::test::FixtureHome;
using norv::test::GatedOpenFiles;

namespace {

// Wires one CleanerEngine to an in-memory PreferencesStore, a CleanerHistoryStore and a
// ManualClock over a fixture. Members are destroyed in reverse order, so the engine goes before
// the history and store it refers to.
class Cleaner
{
public:
    Cleaner(FixtureHome &fixture, CleanerLocations locations,
            std::shared_ptr<const OpenFilesSource> openFiles = nullptr,
            std::optional<QDateTime> now = std::nullopt)
        : fixture(fixture)
    {
        // Given a time, the clock is set to it and the default minimum temp-file age applies.
        // Without one, that minimum is set to 0 hours so temp files just written are offered at
        // once.
        if (now)
            clock.set(*now);
        else
            store->setInteger(QString::fromLatin1(CleanerEngine::tempMinAgeHoursKey), 0);
        history = std::make_unique<CleanerHistoryStore>(*store, clock);
        engine = std::make_unique<CleanerEngine>(*store, *history, clock, std::move(locations),
                                                 std::move(openFiles), ::geteuid());
    }

    // Asserts the engine started, then pumps events until scanFinished arrives; a failed assertion
    // here ends only this helper, not the calling test.
    void scan(const QSet<CleanerCategory> &categories = allCategories())
    {
        QSignalSpy finished(engine.get(), &CleanerEngine::scanFinished);
        ASSERT_EQ(engine->scan(categories), CleanerEngine::ScanRequest::started);
        ASSERT_TRUE(test::processEventsUntil([&] { return finished.count() > 0; }));
    }
    // cleanSelected() is not checked for a result; success is waiting for cleanFinished within
    // processEventsUntil's limit.
    void clean()
    {
        QSignalSpy finished(engine.get(), &CleanerEngine::cleanFinished);
        engine->cleanSelected();
        ASSERT_TRUE(test::processEventsUntil([&] { return finished.count() > 0; }));
    }
    /** Every listed path, with the category that lists it. */
    QMultiHash<QString, CleanerCategory> listed() const
    {
        // A multi-hash keeps a path once per category listing it, so a file claimed twice shows up
        // as two values.
        QMultiHash<QString, CleanerCategory> result;
        for (const CleanerCategoryResult &category : engine->categoryResults()) {
            for (const CleanerItem &item : category.items)
                result.insert(item.path(), category.category);
        }
        return result;
    }
    void selectOnly(const QSet<CleanerCategory> &selected)
    {
        // Each category is set explicitly on or off, so nothing selected by default or by an
        // earlier call survives.
        for (CleanerCategory category : cleaner::allCases())
            engine->toggleCategory(category, selected.contains(category));
    }

    FixtureHome &fixture;
    test::ManualClock clock;
    // Default-initialised before the constructor body, which needs the store for the history and
    // engine.
    std::unique_ptr<PreferencesStore> store = PreferencesStore::inMemory();
    std::unique_ptr<CleanerHistoryStore> history;
    std::unique_ptr<CleanerEngine> engine;
};

// Creates the link's parent folder first; the target need not exist, and a failed symlink fails
// the test with the link's path.
void link(const QString &target, const QString &at)
{
    QDir().mkpath(QFileInfo(at).path());
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()),
              0)
        << qPrintable(at);
}

} // namespace

// Three selections split the seven categories the rows use, and each runs on a fresh fixture. The
// scan must list each file under exactly its owner. Selected and found totals must add up, and
// cleaning must delete exactly the files of the selected categories.
TEST(CleanerOwnership, EachFileHasOneCategoryAndOnlySelectedCategoriesLoseFiles)
{
    using C = CleanerCategory;
    struct Row
    {
        const char *path; // below the fixture's base
        std::optional<C> owner;
        double ageDays;
    };
    // The state folder is also added as a custom folder (the same root: its logs stay the logs'
    // own), and so is a folder inside the temp folder.
    const QList<Row> rows{
        {"home/user/.cache/pip/http/a/b/c.bin", C::devCaches, 1},
        {"home/user/.cache/go-build/00/obj", C::devCaches, 1},
        {"home/user/.cache/thumbnails/large/t.png", C::userCaches, 1},
        {"tmp/ubuntu.deb", C::installerLeftovers, 1},
        {"tmp/downloads/fedora.rpm", C::installerLeftovers, 1},
        {"tmp/session.tmp", C::userTempFiles, 1},
        {"home/user/.local/state/app/old.log", C::diagnosticLogs, 20},
        {"home/user/.local/state/app/logs/trace.txt", C::diagnosticLogs, 20},
        {"home/user/.local/state/app/data.json", C::customLocations, 20},
        // A young log is the logs' own, too young to be offered: the custom folder leaves it.
        {"home/user/.local/state/app/new.log", std::nullopt, 1},
        {"var-tmp/app/cache.bin", C::appTempFiles, 1},
        // A folder added inside the temp folder is deeper, so more specific: all of it is its.
        {"tmp/build/out.o", C::customLocations, 1},
        {"tmp/build/release.deb", C::customLocations, 1},
    };
    // Example, first selection: thumbnails (102 bytes) plus session.tmp (105) gives 207 selected
    // and freed bytes.
    const QList<QSet<C>> selections{
        {C::userCaches, C::userTempFiles},
        {C::devCaches, C::installerLeftovers, C::customLocations},
        {C::diagnosticLogs, C::appTempFiles},
    };
    for (const QSet<C> &selection : selections) {
        FixtureHome fixture;
        Cleaner cleaner(fixture, fixture.locations());
        cleaner.engine->addCustomRoot(fixture.state());
        cleaner.engine->addCustomRoot(fixture.tmp() + QStringLiteral("/build"));
        // Sizes run from 100 to 112, one per row, so a wrong file counted or deleted changes the
        // totals.
        qint64 size = 100;
        QHash<QString, qint64> sizes;
        for (const Row &row : rows) {
            const QString path = fixture.base + QLatin1Char('/') + QLatin1String(row.path);
            FixtureHome::file(path, size, row.ageDays);
            sizes.insert(path, size++);
        }
        cleaner.scan();
        const QMultiHash<QString, C> listed = cleaner.listed();
        qint64 expectedSelected = 0;
        for (const Row &row : rows) {
            const QString path = fixture.base + QLatin1Char('/') + QLatin1String(row.path);
            SCOPED_TRACE(row.path);
            // Rows without an owner, such as the young log, must appear under no category.
            if (!row.owner) {
                EXPECT_FALSE(listed.contains(path));
                continue;
            }
            // Exactly one value: a second category listing the same file would add a second entry.
            EXPECT_EQ(listed.values(path), QList<C>{*row.owner});
            if (selection.contains(*row.owner))
                expectedSelected += sizes.value(path);
        }
        // Counts and totals count each file once, and only the selected categories' files.
        cleaner.selectOnly(selection);
        EXPECT_EQ(cleaner.engine->selectedBytes(), expectedSelected);
        qint64 total = 0;
        for (const CleanerCategoryResult &result : cleaner.engine->categoryResults())
            total += result.totalBytes();
        // The history records what the scan found across all categories, not just the selected
        // part.
        EXPECT_EQ(cleaner.history->record().lastScanFoundBytes, total);

        cleaner.clean();
        for (const Row &row : rows) {
            const QString path = fixture.base + QLatin1Char('/') + QLatin1String(row.path);
            SCOPED_TRACE(row.path);
            // A file survives unless its owner was selected; unowned rows always survive.
            EXPECT_EQ(QFile::exists(path), !(row.owner && selection.contains(*row.owner)));
        }
        // Freed bytes and the history's last freed bytes both equal the selected total worked out
        // before cleaning.
        EXPECT_EQ(cleaner.engine->phase().freedBytes, expectedSelected);
        EXPECT_EQ(cleaner.history->record().lastFreedBytes, expectedSelected);
        EXPECT_EQ(cleaner.engine->selectedCount(), 0) << "nothing selected is left to clean";
    }
}

TEST(CleanerRoots, RootsFromTheEnvironmentAreJudgedBeforeUse)
{
    FixtureHome fixture;
    const QString home = fixture.home;
    // Documents/state exists so the protected-folder case names a real folder under a protected
    // one.
    QDir().mkpath(home + QStringLiteral("/Documents/state"));
    // home-link resolves to the home, so the check must work on the real path, not on the
    // spelling.
    link(home, fixture.base + QStringLiteral("/home-link"));
    struct Row
    {
        const char *variable;
        QString value;
        CleanerRootProblem problem;
    };
    // Each row sets one variable; only the last two are expected to pass, while the others are
    // each refused for the reason given.
    const QList<Row> rows{
        {"TMPDIR", home, CleanerRootProblem::home},
        {"TMPDIR", fixture.base + QStringLiteral("/home-link"), CleanerRootProblem::home},
        {"TMPDIR", QStringLiteral("/"), CleanerRootProblem::filesystemRoot},
        {"TMPDIR", fixture.base + QStringLiteral("/home"), CleanerRootProblem::homeAncestor},
        {"XDG_CACHE_HOME", home + QStringLiteral("/"), CleanerRootProblem::home},
        {"XDG_STATE_HOME", home + QStringLiteral("/Documents/state"),
         CleanerRootProblem::protectedFolder},
        {"XDG_CACHE_HOME", home + QStringLiteral("/.cache"), CleanerRootProblem::none},
        {"TMPDIR", fixture.tmp(), CleanerRootProblem::none},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.variable) + "=" + row.value.toStdString());
        const CleanerLocations locations =
            fixture.locations({{QLatin1String(row.variable), row.value}});
        QList<CleanerSkippedRoot> fromVariable;
        // Only skips reported for this row's variable count, since the fixture's other roots may
        // be skipped for their own reasons.
        for (const CleanerSkippedRoot &skipped : locations.skippedRoots) {
            if (skipped.source == QLatin1String(row.variable))
                fromVariable.append(skipped);
        }
        if (row.problem == CleanerRootProblem::none) {
            EXPECT_TRUE(fromVariable.isEmpty());
            continue;
        }
        ASSERT_EQ(fromVariable.size(), 1);
        EXPECT_EQ(fromVariable.at(0).problem, row.problem);
        // The reported path is the value as written, trailing slash or link included; the resolved
        // realPath must stay out of the allowlist.
        EXPECT_EQ(fromVariable.at(0).path, row.value);
        for (const QString &root : locations.allowlist())
            EXPECT_NE(root, fromVariable.at(0).realPath);
    }
}

TEST(CleanerRoots, AFullCleanWithRootsSetToTheHomeDeletesNothingOutsideRealCaches)
{
    FixtureHome fixture;
    const QString home = fixture.home;
    // Personal files, 30 days old, that must survive a full clean; old-download.deb lies in the
    // home, not in a temp folder.
    const QStringList personal{
        home + QStringLiteral("/notes.txt"),
        home + QStringLiteral("/src/main.c"),
        home + QStringLiteral("/projects/id_rsa"),
        home + QStringLiteral("/projects/app/Main.java"),
        home + QStringLiteral("/thesis/chapter-2.tex"),
        home + QStringLiteral("/personal/keep.txt"),
        home + QStringLiteral("/old-download.deb"),
    };
    for (const QString &path : personal)
        FixtureHome::file(path, 10, 30);
    // Developer caches that are links to personal folders are not followed.
    link(home + QStringLiteral("/projects"), home + QStringLiteral("/.gradle/caches"));
    link(home + QStringLiteral("/personal"), home + QStringLiteral("/.cache/pip"));
    // Real cache, temp and log files that must be deleted in each pass.
    const QStringList caches{
        FixtureHome::file(home + QStringLiteral("/.npm/_cacache/content/ab/cd"), 10, 30),
        FixtureHome::file(fixture.varTmp() + QStringLiteral("/left.tmp"), 10, 30),
        FixtureHome::file(fixture.state() + QStringLiteral("/app/old.log"), 10, 30),
    };

    // Both passes point TMPDIR at the home; the first also points XDG_CACHE_HOME there. The same
    // fixture serves both, so the personal files must survive twice.
    for (const bool cacheHomeIsHome : {true, false}) {
        SCOPED_TRACE(cacheHomeIsHome);
        QHash<QString, QString> environment{{QStringLiteral("TMPDIR"), home}};
        if (cacheHomeIsHome)
            environment.insert(QStringLiteral("XDG_CACHE_HOME"), home);
        Cleaner cleaner(fixture, fixture.locations(environment));
        QStringList skipped;
        for (const CleanerSkippedRoot &root : cleaner.engine->skippedRoots())
            skipped.append(root.source + QLatin1Char(':') + root.path);
        // Skips are matched as "source:path"; linked developer caches carry an empty source.
        EXPECT_TRUE(skipped.contains(QStringLiteral("TMPDIR:") + home))
            << skipped.join(' ').toStdString();
        EXPECT_EQ(skipped.contains(QStringLiteral("XDG_CACHE_HOME:") + home), cacheHomeIsHome);
        EXPECT_TRUE(
            skipped.contains(QStringLiteral(":") + home + QStringLiteral("/.gradle/caches")));
        // The pip link is expected among the skips only in the pass where XDG_CACHE_HOME is left
        // alone.
        EXPECT_EQ(skipped.contains(QStringLiteral(":") + home + QStringLiteral("/.cache/pip")),
                  !cacheHomeIsHome);

        cleaner.scan();
        cleaner.selectOnly(allCategories());
        cleaner.clean();
        for (const QString &path : personal)
            EXPECT_TRUE(QFile::exists(path)) << qPrintable(path);
        for (const QString &path : caches)
            EXPECT_FALSE(QFile::exists(path)) << qPrintable(path);
        // Recreated so the next pass has caches to delete again.
        for (const QString &path : caches)
            FixtureHome::file(path, 10, 30);
    }
}

TEST(CleanerRoots, CustomFoldersAreStoredAsRealPathsAndSystemTreesAreRefused)
{
    FixtureHome fixture;
    Cleaner cleaner(fixture, fixture.locations());
    // The folder's real place; it is reached below through a link to var/home.
    const QString build = fixture.base + QStringLiteral("/var/home/user/build");
    const QString built = FixtureHome::file(build + QStringLiteral("/out/app.o"), 10);
    link(fixture.base + QStringLiteral("/var/home"), fixture.base + QStringLiteral("/linked"));
    EXPECT_EQ(cleaner.engine->addCustomRoot(fixture.base + QStringLiteral("/linked/user/build")),
              CleanerRootProblem::none);
    // The stored custom root is the resolved path, not the linked spelling passed in.
    EXPECT_EQ(cleaner.engine->customRoots(), QStringList{build});

    const QList<std::pair<QString, CleanerRootProblem>> refused{
        {QStringLiteral("/"), CleanerRootProblem::filesystemRoot},
        {QStringLiteral("/etc"), CleanerRootProblem::systemTree},
        {QStringLiteral("/usr/bin"), CleanerRootProblem::systemTree},
        {QStringLiteral("/var/lib/apt"), CleanerRootProblem::systemTree},
        {QStringLiteral("/lib64"), CleanerRootProblem::systemTree},
        {QStringLiteral("/root"), CleanerRootProblem::systemTree},
        {fixture.home, CleanerRootProblem::home},
        {fixture.base + QStringLiteral("/home"), CleanerRootProblem::homeAncestor},
        {fixture.home + QStringLiteral("/Documents/drafts"), CleanerRootProblem::protectedFolder},
    };
    // Each refused folder must report its own problem and leave the stored list unchanged.
    for (const auto &[path, problem] : refused) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(cleaner.engine->addCustomRoot(path), problem);
    }
    EXPECT_EQ(cleaner.engine->customRoots(), QStringList{build});
    // Accepted though the test never creates it.
    EXPECT_EQ(cleaner.engine->addCustomRoot(QStringLiteral("/var/tmp/builds")),
              CleanerRootProblem::none);

    // A refused folder stored earlier (or by hand) is reported, never walked.
    cleaner.store->setStringList(QString::fromLatin1(CleanerEngine::customRootsKey),
                                 {QStringLiteral("/etc"), build});
    Cleaner reopened(fixture, fixture.locations());
    // /etc is written straight into the preferences, bypassing addCustomRoot's checks.
    reopened.store->setStringList(QString::fromLatin1(CleanerEngine::customRootsKey),
                                  {QStringLiteral("/etc"), build});
    // A new engine built after the list is written, on the same store, history and clock.
    reopened.engine =
        std::make_unique<CleanerEngine>(*reopened.store, *reopened.history, reopened.clock,
                                        fixture.locations(), nullptr, ::geteuid());
    reopened.scan({CleanerCategory::customLocations});
    // Only the build folder's file is listed; /etc must be reported as skipped, last, as a system
    // tree.
    EXPECT_EQ(reopened.listed().keys(), QStringList{built});
    const QList<CleanerSkippedRoot> skipped = reopened.engine->skippedRoots();
    ASSERT_FALSE(skipped.isEmpty());
    EXPECT_EQ(skipped.last().path, QStringLiteral("/etc"));
    EXPECT_EQ(skipped.last().problem, CleanerRootProblem::systemTree);
}

TEST(CleanerRoots, AFileSystemMountedBelowARootIsNotEntered)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a tmpfs needs root";
    FixtureHome fixture;
    const QString mountPoint = fixture.cache() + QStringLiteral("/mounted");
    QDir().mkpath(mountPoint);
    // A 1 MB tmpfs mounted inside the cache home; a mount failure skips rather than fails.
    if (::mount("norv-test", QFile::encodeName(mountPoint).constData(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    const QString outside = FixtureHome::file(mountPoint + QStringLiteral("/share/file"), 10);
    const QString inside = FixtureHome::file(fixture.cache() + QStringLiteral("/app/file"), 10);
    Cleaner cleaner(fixture, fixture.locations());
    cleaner.scan({CleanerCategory::userCaches});
    const QStringList listed = cleaner.listed().keys();
    ::umount2(QFile::encodeName(mountPoint).constData(), MNT_DETACH);
    EXPECT_EQ(listed, QStringList{inside});
}

TEST(CleanerItems, HardLinkedFilesFreeNothingAndYoungTempFilesWait)
{
    FixtureHome fixture;
    const QString single = FixtureHome::file(fixture.cache() + QStringLiteral("/app/single"), 40);
    const QString linked = FixtureHome::file(fixture.cache() + QStringLiteral("/app/linked"), 25);
    // A second hard link in the home keeps linked's data on disk after the cache path is removed.
    ASSERT_EQ(::link(QFile::encodeName(linked).constData(),
                     QFile::encodeName(fixture.home + QStringLiteral("/kept-link")).constData()),
              0);
    {
        Cleaner cleaner(fixture, fixture.locations());
        cleaner.scan({CleanerCategory::userCaches});
        const CleanerCategoryResult &result = cleaner.engine->categoryResults().at(0);
        EXPECT_EQ(result.items.size(), 2);
        // Both files are listed but only single's 40 bytes count, since deleting linked frees
        // nothing while kept-link remains.
        EXPECT_EQ(result.totalBytes(), 40) << "the linked file's data stays on disk";
        cleaner.clean();
        EXPECT_EQ(cleaner.engine->phase().freedBytes, 40);
        EXPECT_FALSE(QFile::exists(linked));
        EXPECT_TRUE(QFile::exists(fixture.home + QStringLiteral("/kept-link")));
    }

    // A temp file just written (ctime now, whatever its mtime says) waits out the minimum age,
    // 24 hours by default; a cache file does not.
    const QString young = FixtureHome::file(fixture.tmp() + QStringLiteral("/step-1.tmp"), 10, 30);
    const QString cache = FixtureHome::file(fixture.cache() + QStringLiteral("/app/c"), 10);
    const QDateTime written = QDateTime::currentDateTimeUtc();
    // At 2 hours the file is below the 24-hour default, so it is held back; at 25 hours it is past
    // it, so it is offered.
    const QList<std::pair<qint64, bool>> ages{{2 * 3600, false}, {25 * 3600, true}};
    for (const auto &[after, offered] : ages) {
        SCOPED_TRACE(after);
        // Passing a time leaves the default minimum age in force, unlike the other tests here.
        Cleaner cleaner(fixture, fixture.locations(), nullptr, written.addSecs(after));
        cleaner.scan({CleanerCategory::userTempFiles, CleanerCategory::userCaches});
        EXPECT_EQ(cleaner.listed().contains(young), offered);
        EXPECT_TRUE(cleaner.listed().contains(cache));
    }
}

TEST(CleanerReview, UntickedFilesAndExclusionsAreKept)
{
    FixtureHome fixture;
    const QString a = FixtureHome::file(fixture.cache() + QStringLiteral("/app/a"), 10);
    const QString b = FixtureHome::file(fixture.cache() + QStringLiteral("/app/b"), 20);
    const QString kept = FixtureHome::file(fixture.cache() + QStringLiteral("/keep/c"), 30);
    const QString keptToo = FixtureHome::file(fixture.cache() + QStringLiteral("/keep/d"), 40);
    Cleaner cleaner(fixture, fixture.locations());
    cleaner.scan({CleanerCategory::userCaches});
    // Excluding after the scan drops keep's two files from the current results without rescanning.
    cleaner.engine->addExclusion(fixture.cache() + QStringLiteral("/keep"));
    EXPECT_EQ(cleaner.listed().size(), 2) << "an excluded folder's files leave the results";
    const CleanerCategoryResult &result = cleaner.engine->categoryResults().at(0);
    // Scan order is not assumed; b's index is found from the first item.
    const qsizetype indexOfB = result.items.at(0).path() == b ? 0 : 1;
    cleaner.engine->setTicked(CleanerCategory::userCaches, {indexOfB}, false);
    // Only a, 10 bytes, is still ticked.
    EXPECT_EQ(cleaner.engine->selectedBytes(), 10);
    EXPECT_EQ(cleaner.engine->selectedCount(), 1);
    cleaner.clean();
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_TRUE(QFile::exists(b));
    EXPECT_TRUE(QFile::exists(kept));
    EXPECT_TRUE(QFile::exists(keptToo));
    // The unticked file stays listed, still unticked; nothing is left to clean.
    EXPECT_EQ(cleaner.listed().keys(), QStringList{b});
    EXPECT_FALSE(cleaner.engine->categoryResults().at(0).isTicked(0));
    EXPECT_EQ(cleaner.engine->selectedCount(), 0);

    // The exclusion is saved, and a new scan honours it.
    EXPECT_EQ(cleaner.store->stringListValue(QString::fromLatin1(CleanerEngine::exclusionsKey)),
              QStringList{fixture.cache() + QStringLiteral("/keep")});
    // A fresh engine on the same store must read the saved exclusion back.
    cleaner.engine = std::make_unique<CleanerEngine>(
        *cleaner.store, *cleaner.history, cleaner.clock, fixture.locations(), nullptr, ::geteuid());
    cleaner.scan({CleanerCategory::userCaches});
    EXPECT_EQ(cleaner.listed().keys(), QStringList{b});
    cleaner.engine->removeExclusion(0);
    cleaner.scan({CleanerCategory::userCaches});
    // a was deleted, so the three are b, c and d once the exclusion is removed.
    EXPECT_EQ(cleaner.listed().size(), 3);
}

TEST(CleanerReview, AScanIsRefusedWhileACleanRunsHereOrInAnotherProcess)
{
    FixtureHome fixture;
    CleanerLocations locations = fixture.locations();
    locations.cleanLockPath = fixture.base + QStringLiteral("/cleaner.lock");
    FixtureHome::file(fixture.cache() + QStringLiteral("/app/a"), 10);
    auto gate = std::make_shared<GatedOpenFiles>();
    // Only userCaches is scanned, so the walk makes exactly one call and the clean's start blocks
    // on the second.
    gate->blockAt = 2; // the scan's walk is call 1, the clean's start call 2
    Cleaner cleaning(fixture, locations, gate);
    cleaning.scan({CleanerCategory::userCaches});
    cleaning.engine->cleanSelected();
    // The clean's worker is now parked inside openFiles(), holding the clean lock.
    ASSERT_TRUE(test::processEventsUntil([&] { return gate->entered.available() > 0; }));
    EXPECT_TRUE(cleaning.engine->isCleaning());
    // This engine knows it is cleaning and refuses the scan outright.
    EXPECT_EQ(cleaning.engine->scan({CleanerCategory::userCaches}),
              CleanerEngine::ScanRequest::refusedWhileCleaning);
    EXPECT_TRUE(CleanLock::isHeld(locations.cleanLockPath));

    // Another engine on the same history, as another process would be.
    Cleaner other(fixture, locations);
    QSignalSpy refused(other.engine.get(), &CleanerEngine::scanRefused);
    QSignalSpy finished(other.engine.get(), &CleanerEngine::scanFinished);
    // The other engine does not know about the clean, so the scan starts; it then meets the held
    // lock, emits scanRefused and finishes with no results.
    ASSERT_EQ(other.engine->scan({CleanerCategory::userCaches}),
              CleanerEngine::ScanRequest::started);
    ASSERT_TRUE(test::processEventsUntil([&] { return finished.count() > 0; }));
    EXPECT_EQ(refused.count(), 1);
    EXPECT_TRUE(other.engine->categoryResults().isEmpty());
    EXPECT_FALSE(other.engine->isScanActive());

    // Lets the blocked worker go on and finish the clean.
    gate->release.release();
    QSignalSpy done(cleaning.engine.get(), &CleanerEngine::cleanFinished);
    ASSERT_TRUE(test::processEventsUntil([&] { return done.count() > 0; }));
    cleaning.engine->waitForBackgroundWork(); // the worker lets go of the lock as it returns
    EXPECT_FALSE(CleanLock::isHeld(locations.cleanLockPath));
    // Once the lock is free the other engine scans normally, so the refusal count stays at 1.
    other.scan({CleanerCategory::userCaches});
    EXPECT_EQ(refused.count(), 1);
}
