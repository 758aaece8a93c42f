/*
 * Tests CleanerEngine scanning and cleaning against a temporary home directory from FixtureHome.
 * The fixture sets the temp-file minimum age to zero, so new files count as stale. It shares one
 * GatedOpenFiles with every engine; its blockAt and semaphores let a test stop the background walk
 * at a chosen call. makeEngine builds or replaces the engine over the shared store, history and
 * manual clock. scanAndWait and cleanAndWait start work and spin the event loop until the finished
 * signal. The tests check phases, progress, per-category results, the history record and
 * diagnostics events.
 */
#include "core/cleaner/CleanerEngine.h"

#include "core/cleaner/CleanerHistoryStore.h"
#include "core/settings/PreferencesStore.h"
#include "unit/cleaner/CleanerTestSupport.h"
#include "unit/diagnostics/RecordingDiagnosticsSink.h"

#include <QSemaphore>
#include <QSignalSpy>

#include <cstdio>

#include <gtest/gtest.h>

using namespace norv;
using norv::test::allCategories;
using norv::test::FixtureHome;
using norv::test::GatedOpenFiles;

namespace {} // namespace

class CleanerEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test gets a fresh in-memory store, so custom roots and history never carry over
        // between tests.
        store = PreferencesStore::inMemory();
        // Files made by the tests were changed just now: the temp folders offer them at once.
        store->setInteger(QString::fromLatin1(CleanerEngine::tempMinAgeHoursKey), 0);
        // The history and the engine share one manual clock, so the dates a test expects are the
        // clock's own values.
        history = std::make_unique<CleanerHistoryStore>(*store, clock);
        openFiles = std::make_shared<GatedOpenFiles>();
    }
    void TearDown() override
    {
        // Many permits wake any walk still blocked at the gate, because destroying the engine
        // waits for its background work.
        openFiles->release.release(100);
        engine.reset();
    }

    CleanerEngine &makeEngine()
    {
        // Assigning a new engine destroys the previous one first; the effective user id and the
        // diagnostics sink are passed in.
        engine = std::make_unique<CleanerEngine>(*store, *history, clock, fixture.locations(),
                                                 openFiles, ::geteuid(), &diagnostics);
        return *engine;
    }

    void scanAndWait(const QSet<CleanerCategory> &categories)
    {
        // The spy connects before the call, so a finished signal emitted during scan itself is
        // still counted.
        QSignalSpy finished(engine.get(), &CleanerEngine::scanFinished);
        engine->scan(categories);
        ASSERT_TRUE(test::processEventsUntil([&] { return finished.count() > 0; }));
    }

    void cleanAndWait()
    {
        QSignalSpy finished(engine.get(), &CleanerEngine::cleanFinished);
        engine->cleanSelected();
        ASSERT_TRUE(test::processEventsUntil([&] { return finished.count() > 0; }));
    }

    // The engine is declared last, so it is destroyed before the store, history and clock it was
    // built on.
    FixtureHome fixture;
    test::ManualClock clock;
    test::RecordingDiagnosticsSink diagnostics;
    std::unique_ptr<PreferencesStore> store;
    std::unique_ptr<CleanerHistoryStore> history;
    std::shared_ptr<GatedOpenFiles> openFiles;
    std::unique_ptr<CleanerEngine> engine;
};

// The file in the temp folder is ignored because only the custom category was asked for, and with
// no custom roots nothing is scanned. History still records the scan at the clock's time with zero
// bytes.
TEST_F(CleanerEngineTest, CustomOnlyScanWithoutRootsEndsInEmptyPreviewAndRecordsZero)
{
    makeEngine();
    FixtureHome::file(fixture.tmp() + QStringLiteral("/a"));
    scanAndWait({CleanerCategory::customLocations});
    EXPECT_EQ(engine->phase(), CleanerPhase::preview({}));
    EXPECT_TRUE(engine->categoryResults().isEmpty());
    EXPECT_EQ(history->record().lastScanDate, clock.now());
    EXPECT_EQ(history->record().lastScanFoundBytes, 0);
    EXPECT_FALSE(engine->isScanActive());
}

TEST_F(CleanerEngineTest, ScanPublishesEachCategoryInOrderThenThePreview)
{
    makeEngine();
    FixtureHome::file(fixture.tmp() + QStringLiteral("/a.deb"), 100);
    FixtureHome::file(fixture.cache() + QStringLiteral("/app/blob"), 20);
    FixtureHome::file(fixture.varTmp() + QStringLiteral("/x"), 3);
    QList<double> progress;
    QList<std::optional<CleanerCategory>> scanning;
    // Only scanning phases are collected, so preview and idle changes do not enter the progress
    // list.
    QObject::connect(engine.get(), &CleanerEngine::phaseChanged, [&] {
        if (engine->phase().kind == CleanerPhase::Kind::scanning)
            progress.append(engine->phase().progress);
    });
    QObject::connect(engine.get(), &CleanerEngine::scanningCategoryChanged,
                     [&] { scanning.append(engine->scanningCategory()); });
    scanAndWait(allCategories());

    // Six categories are scanned because there are no custom roots: progress starts at 0 and grows
    // by one sixth per category to 1.
    EXPECT_EQ(progress, (QList<double>{0, 1.0 / 6, 2.0 / 6, 3.0 / 6, 4.0 / 6, 5.0 / 6, 1}));
    QList<std::optional<CleanerCategory>> expectedScanning;
    for (CleanerCategory category : cleaner::standardScanCategories())
        expectedScanning.append(category);
    // After the last category the engine reports no current category.
    expectedScanning.append(std::nullopt);
    EXPECT_EQ(scanning, expectedScanning);

    const QList<CleanerCategoryResult> &results = engine->categoryResults();
    ASSERT_EQ(results.size(), 6); // no custom roots: no custom category
    EXPECT_EQ(engine->phase(), CleanerPhase::preview(results));
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(results[i].category, cleaner::allCases()[i]);
        // The first four categories are selected by default, matching cleaner::defaultSelected.
        EXPECT_EQ(results[i].isSelected, i < 4);
    }
    EXPECT_EQ(results[0].totalBytes(), 0);   // the package is in the temp folder, but it is...
    EXPECT_EQ(results[4].totalBytes(), 100); // ...an installer leftover, and counted once
    EXPECT_EQ(results[1].totalBytes(), 20);
    EXPECT_EQ(results[2].totalBytes(), 3);
    // The scan's total is 100 + 20 + 3 = 123 bytes, with the package counted once.
    EXPECT_EQ(history->record().lastScanFoundBytes, 123);
}

TEST_F(CleanerEngineTest, CancelDuringTheThirdCategoryDropsItsResultAndKeepsTheHistory)
{
    // The first pass cancels with no earlier results; the second cancels after an earlier
    // one-category scan, whose preview must come back.
    for (bool hadPrevious : {false, true}) {
        SCOPED_TRACE(hadPrevious);
        makeEngine();
        FixtureHome::file(fixture.varTmp() + QStringLiteral("/x"), 3);
        FixtureHome::file(fixture.tmp() + QStringLiteral("/t"), 5);
        QList<CleanerCategoryResult> previous;
        if (hadPrevious) {
            scanAndWait({CleanerCategory::userTempFiles});
            previous = engine->categoryResults();
        }
        const auto lastScan = history->record().lastScanDate;
        // The clock moves ten seconds on, so a scan date written by the cancelled scan would
        // differ from the one saved before.
        clock.set(clock.now().addSecs(10));
        openFiles->calls = 0;
        // Counting restarts at zero and the walk blocks on its third open-files call, which the
        // next check expects to fall within appTempFiles.
        openFiles->blockAt = 3;
        QSignalSpy finished(engine.get(), &CleanerEngine::scanFinished);
        engine->scan(allCategories());
        // The walk posts to entered when it reaches the gate; acquiring that permit makes the next
        // pass wait for a new one.
        ASSERT_TRUE(test::processEventsUntil([&] { return openFiles->entered.available() > 0; }));
        EXPECT_EQ(engine->scanningCategory(), CleanerCategory::appTempFiles);
        openFiles->entered.acquire();
        // Cancelling acts at once on the calling thread: finished is emitted once and the phase
        // returns to what it was before, while the walk is still blocked.
        engine->cancelScan();
        EXPECT_EQ(finished.count(), 1);
        EXPECT_FALSE(engine->scanningCategory().has_value());
        EXPECT_FALSE(engine->isScanActive());
        const CleanerPhase expected =
            hadPrevious ? CleanerPhase::preview(previous) : CleanerPhase::idle();
        EXPECT_EQ(engine->phase(), expected);
        openFiles->release.release();
        engine.reset(); // waits for the walk; its queued result must not land anywhere
        EXPECT_EQ(history->record().lastScanDate, lastScan);
        // The earlier scan in the second pass must not block, so the gate is turned off before the
        // loop repeats.
        openFiles->blockAt = 0;
    }
}

// Here the engine is kept alive, so the check is that the walk's late result is dropped rather
// than destroyed with the engine.
TEST_F(CleanerEngineTest, CancelledWalkPublishesNothingWhenItEnds)
{
    makeEngine();
    FixtureHome::file(fixture.tmp() + QStringLiteral("/t"), 5);
    openFiles->blockAt = 1;
    engine->scan({CleanerCategory::userTempFiles});
    ASSERT_TRUE(test::processEventsUntil([&] { return openFiles->entered.available() > 0; }));
    openFiles->entered.acquire();
    engine->cancelScan();
    // The spy starts after cancelling, so only phase changes the finished walk might cause are
    // counted.
    QSignalSpy phase(engine.get(), &CleanerEngine::phaseChanged);
    openFiles->release.release();
    engine->waitForBackgroundWork();
    QCoreApplication::processEvents(); // delivers any hand-off the walk queued
    EXPECT_EQ(phase.count(), 0);
    EXPECT_TRUE(engine->categoryResults().isEmpty());
    EXPECT_EQ(engine->phase(), CleanerPhase::idle());
}

// Scan finds first 10, vanished 20 and swapped 30 bytes in temp, the cache file 7 and the package
// 40. Cleaning with caches off and leftovers on deletes first and the package, 50 bytes in two
// files. Swapped fails, and vanished is neither freed nor failed.
TEST_F(CleanerEngineTest, CleanFreesWhatItDeletesAndRecordsFailuresButNotFilesAlreadyGone)
{
    makeEngine();
    const QString keep = FixtureHome::file(fixture.cache() + QStringLiteral("/app/keep"), 7);
    const QString first = FixtureHome::file(fixture.tmp() + QStringLiteral("/first"), 10);
    const QString vanished = FixtureHome::file(fixture.tmp() + QStringLiteral("/vanished"), 20);
    const QString swapped = FixtureHome::file(fixture.tmp() + QStringLiteral("/swapped"), 30);
    const QString package = FixtureHome::file(fixture.tmp() + QStringLiteral("/p.deb"), 40);
    scanAndWait(allCategories());
    engine->toggleCategory(CleanerCategory::userCaches, false);
    engine->toggleCategory(CleanerCategory::installerLeftovers, true);

    QFile::remove(vanished);
    // A new file under the reviewed name, made while the old one still holds its inode.
    FixtureHome::file(swapped + QStringLiteral(".new"), 30);
    // The rename puts a different file under the scanned name, with the same size, so the engine
    // must tell the files apart by identity, not by path or size.
    ASSERT_EQ(std::rename(QFile::encodeName(swapped + QStringLiteral(".new")).constData(),
                          QFile::encodeName(swapped).constData()),
              0);
    QList<CleanerPhase::Kind> kinds;
    QObject::connect(engine.get(), &CleanerEngine::phaseChanged,
                     [&] { kinds.append(engine->phase().kind); });
    cleanAndWait();

    // 50 bytes freed from 2 files with 1 failure.
    EXPECT_EQ(engine->phase(), CleanerPhase::completed(50, 2, 1));
    // Cleaning is the first phase published once the clean starts.
    EXPECT_EQ(kinds.first(), CleanerPhase::Kind::cleaning);
    EXPECT_FALSE(QFile::exists(first));
    EXPECT_FALSE(QFile::exists(package));
    EXPECT_TRUE(QFile::exists(swapped)) << "a file that is not the reviewed one stays";
    EXPECT_TRUE(QFile::exists(keep)) << "deselected category";
    EXPECT_EQ(history->record().lastFreedBytes, 50);
    EXPECT_EQ(history->record().totalFreedBytes, 50);
    // A file already gone (removed by hand, or by a concurrent clean) is neither freed nor
    // failed.
    EXPECT_EQ(history->record().failureMessages,
              QStringList{QStringLiteral("swapped: changed since the scan")});
    // The results follow the disk: what left it leaves the lists, the failure stays with its
    // reason, the deselected category is untouched.
    const CleanerCategoryResult &temp = engine->categoryResults().at(0);
    ASSERT_EQ(temp.items.size(), 1);
    EXPECT_EQ(temp.items.at(0).path(), swapped);
    EXPECT_EQ(temp.failures.value(0), QStringLiteral("changed since the scan"));
    EXPECT_EQ(temp.totalBytes(), 30);
    EXPECT_TRUE(engine->categoryResults().at(4).items.isEmpty());
    EXPECT_EQ(engine->categoryResults().at(1).items.size(), 1);
    EXPECT_EQ(engine->selectedCount(), 1);

    // The diagnostics log hears of the scan, the file that stayed and the clean's outcome.
    const auto events = diagnostics.events();
    ASSERT_EQ(diagnostics.keys(),
              (QStringList{QStringLiteral("diag.event.scanFinished"),
                           QStringLiteral("diag.event.cleanFailedFile"),
                           QStringLiteral("diag.event.cleanFinishedWithFailures")}));
    // The scan event reports five items and 10 + 20 + 30 + 7 + 40 = 107 bytes.
    EXPECT_EQ(events.at(0).arguments.at(0).toLongLong(), 5);
    EXPECT_EQ(events.at(0).arguments.at(1).value<DiagnosticsBytes>().bytes, 107);
    EXPECT_EQ(events.at(1).level, DiagnosticsLevel::warning);
    EXPECT_EQ(events.at(1).category, NorvLogCategory::cleaner);
    EXPECT_EQ(events.at(1).arguments,
              (QVariantList{swapped, QStringLiteral("changed since the scan")}));
    // The finish event repeats the clean's outcome: 2 files, 50 bytes, 1 failure.
    EXPECT_EQ(events.at(2).arguments.at(0).toLongLong(), 2);
    EXPECT_EQ(events.at(2).arguments.at(1).value<DiagnosticsBytes>().bytes, 50);
    EXPECT_EQ(events.at(2).arguments.at(2).toLongLong(), 1);
}

// The only selected category has no results, so the clean does nothing: the phase stays, the file
// stays and no clean date is written.
TEST_F(CleanerEngineTest, CleanWithNothingSelectedChangesNothing)
{
    makeEngine();
    const QString file = FixtureHome::file(fixture.tmp() + QStringLiteral("/a"), 10);
    scanAndWait({CleanerCategory::userTempFiles});
    engine->toggleCategory(CleanerCategory::userTempFiles, false);
    engine->toggleCategory(CleanerCategory::devCaches, true); // no result: nothing
    const CleanerPhase before = engine->phase();
    cleanAndWait();
    EXPECT_EQ(engine->phase(), before);
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_FALSE(history->record().lastCleanDate.has_value());
}

TEST_F(CleanerEngineTest, OpenFilesAndFilesNoLongerAllowedAreNotDeleted)
{
    // FixedOpenFiles lets the test mark a file as open; no diagnostics sink is passed to this
    // engine.
    auto fixed = std::make_shared<test::FixedOpenFiles>();
    engine = std::make_unique<CleanerEngine>(*store, *history, clock, fixture.locations(), fixed,
                                             ::geteuid());
    const QString busy = FixtureHome::file(fixture.tmp() + QStringLiteral("/busy"), 10);
    const QString custom = fixture.home + QStringLiteral("/proj");
    const QString built = FixtureHome::file(custom + QStringLiteral("/out.o"), 10);
    // The root is added before scanning so the custom category has results to clean.
    engine->addCustomRoot(custom);
    scanAndWait(allCategories());
    engine->toggleCategory(CleanerCategory::customLocations, true);
    fixed->files.insert(test::identityOf(busy)); // opened after the scan
    // Removing the root after the scan makes its files no longer allowed when the clean runs.
    engine->removeCustomRoot(0);                 // no longer a root: skipped silently
    cleanAndWait();
    EXPECT_TRUE(QFile::exists(busy));
    EXPECT_TRUE(QFile::exists(built));
    // A folder that is no longer a root stays, and says why.
    EXPECT_EQ(history->record().failureMessages,
              (QStringList{QStringLiteral("busy: in use by a running program"),
                           QStringLiteral("out.o: no longer safe to delete")}));
    // Nothing is freed and both files are failures, reported in the order the messages show.
    EXPECT_EQ(engine->phase(), CleanerPhase::completed(0, 0, 2));
}

// Three spellings of build standardise to one root and are deduplicated. The path through x/..
// becomes cache. A relative path and an empty string are refused.
TEST_F(CleanerEngineTest, CustomRootsAreStandardisedDeduplicatedAndPersisted)
{
    makeEngine();
    QSignalSpy changed(engine.get(), &CleanerEngine::customRootsChanged);
    const QString build = fixture.base + QStringLiteral("/build");
    const QString cache = fixture.base + QStringLiteral("/cache");
    engine->addCustomRoot(build);
    engine->addCustomRoot(build + QStringLiteral("/."));
    engine->addCustomRoot(build + QStringLiteral("/"));
    engine->addCustomRoot(fixture.base + QStringLiteral("/x/../cache"));
    engine->addCustomRoot(QStringLiteral("relative/dir"));
    engine->addCustomRoot(QString());
    EXPECT_EQ(engine->customRoots(), (QStringList{build, cache}));
    // Indexes -1 and 2 are out of range and ignored, so the two change signals come from the two
    // roots that were actually added.
    engine->removeCustomRoot(-1);
    engine->removeCustomRoot(2);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(store->stringListValue(QStringLiteral("cleaner.customRoots")), engine->customRoots());
    engine->removeCustomRoot(0);
    // A new engine reads the roots back from the store, so removing index 0 left only cache there.
    makeEngine();
    EXPECT_EQ(engine->customRoots(), QStringList{cache});
    // roots puts the location allowlist first and the custom roots after it.
    EXPECT_EQ(engine->roots(), fixture.locations().allowlist() + QStringList{cache});
}

TEST_F(CleanerEngineTest, LargeCleanPublishesCoalescedProgressEndingAtOne)
{
    makeEngine();
    const int count = 3000;
    for (int i = 0; i < count; ++i)
        FixtureHome::file(fixture.tmp() + QStringLiteral("/d%1/f%2").arg(i / 100).arg(i), 1);
    scanAndWait({CleanerCategory::userTempFiles});
    ASSERT_EQ(engine->categoryResults().at(0).items.size(), count);
    QList<double> progress;
    QObject::connect(engine.get(), &CleanerEngine::phaseChanged, [&] {
        if (engine->phase().kind == CleanerPhase::Kind::cleaning)
            progress.append(engine->phase().progress);
    });
    QElapsedTimer timer;
    timer.start();
    cleanAndWait();
    EXPECT_EQ(engine->phase(), CleanerPhase::completed(count, count));
    ASSERT_GE(progress.size(), 2);
    EXPECT_EQ(progress.last(), 1.0);
    // Progress is coalesced: a clean that takes 300 ms may publish at most 2 + 300 / 30 = 12
    // updates.
    EXPECT_LE(progress.size(), 2 + timer.elapsed() / 30) << "at most ~30 updates a second";
    // Progress never goes back, and the last update is exactly 1.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
}
