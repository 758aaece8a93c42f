/*
 * Drives the whole cleaner screen on the real CleanerEngine over a throw-away FixtureHome. It
 * clicks the screen's buttons and reads its labels by object name. SetUp gives each test a fresh
 * in-memory store, history and engine, and makeScreen can rebuild the engine and view with another
 * locale, extra locations or owner id. Scans and cleans finish only while the main event loop
 * runs, and scanAndWait and cleanAndWait click and then pump that loop until the engine's finished
 * signal. TestOpenFiles can hold the engine inside its open-file query, so a test can look at the
 * screen in the middle of a run.
 */
#include "ui/cleaner/CleanerView.h"

#include "core/cleaner/CleanLock.h"
#include "core/cleaner/CleanerEngine.h"
#include "core/cleaner/CleanerHistoryStore.h"
#include "core/common/L10n.h"
#include "core/settings/PreferencesStore.h"
#include "ui/cleaner/CleanerCategoryCard.h"
#include "ui/cleaner/CleanerReviewModel.h"
#include "ui/common/InertText.h"
#include "ui/common/NorvTheme.h"
#include "unit/cleaner/CleanerTestSupport.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTreeView>

#include "ui/cleaner/QStringPrinter.h"

#include <gtest/gtest.h>

#include <mutex>

using namespace norv;
using norv::test::FixtureHome;

namespace {

/** Open files as the test sets them; holds the caller while `hold` is set. */
class TestOpenFiles final : public OpenFilesSource
{
public:
    // entered gains a permit each time a call starts to block, which the test can wait for.
    // release is what the blocked call waits on.
    mutable QSemaphore entered;
    mutable QSemaphore release;
    // Written by the test thread and read inside openFiles, hence atomic.
    std::atomic_bool hold{false};
    // Runs off the main thread. The tests keep pumping the main event loop while a call is held
    // here, which could not happen if the call blocked the main thread.
    FileIdentitySet openFiles() const override
    {
        if (hold) {
            entered.release();
            release.acquire();
        }
        // The mutex keeps m_files consistent when setOpen runs on the test thread between a scan
        // and a clean.
        std::lock_guard lock(m_mutex);
        return m_files;
    }
    void setOpen(FileIdentitySet files)
    {
        std::lock_guard lock(m_mutex);
        m_files = std::move(files);
    }

private:
    mutable std::mutex m_mutex;
    FileIdentitySet m_files;
};

const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);
const QLocale kRussian(QLocale::Russian, QLocale::Russia);

} // namespace

class CleanerViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fresh in-memory store per test, so the age setting and exclusions of one test never
        // reach the next.
        store = PreferencesStore::inMemory();
        // Files made by the test are young by their change time: temp files are offered at once.
        store->setInteger(QString::fromLatin1(CleanerEngine::tempMinAgeHoursKey), 0);
        history = std::make_unique<CleanerHistoryStore>(*store, clock);
        openFiles = std::make_shared<TestOpenFiles>();
        makeScreen();
    }
    void TearDown() override
    {
        // Clearing hold first stops any new call from blocking. The ten permits free calls that
        // are already waiting, and all of this happens before the view and the engine it refers to
        // are destroyed.
        openFiles->hold = false;
        openFiles->release.release(10);
        view.reset();
        engine.reset();
    }

    CleanerLocations locations(const QHash<QString, QString> &extra = {}) const
    {
        // Comes from FixtureHome, so every category root lies inside this test's own temporary
        // tree.
        CleanerLocations result = fixture.locations(extra);
        // A lock of this test's own: tests running side by side must not see each other clean.
        result.cleanLockPath = fixture.base + QStringLiteral("/cleaner.lock");
        return result;
    }
    void makeScreen(const QLocale &locale = kEnglish, const QHash<QString, QString> &extra = {},
                    uint owner = ::geteuid())
    {
        // The old view goes first, because it was built on the engine that the next line replaces.
        view.reset();
        engine = std::make_unique<CleanerEngine>(*store, *history, clock, locations(extra),
                                                 openFiles, owner);
        view = std::make_unique<CleanerView>(*engine, *history, *store, locale, clock);
        // show() is needed because many checks use isVisible, which is false for a widget that was
        // never shown. The fixed size keeps the layout the same on every run.
        view->resize(760, 900);
        view->show();
    }

    template <typename T> T *child(const char *name) const
    {
        // findChild searches all descendants, so widgets inside cards and rows are found by object
        // name alone.
        return view->findChild<T *>(QString::fromLatin1(name));
    }
    QPushButton *cleanButton() const { return child<QPushButton>("cleanerCleanButton"); }
    CleanerCategoryCard *card(CleanerCategory category) const { return view->card(category); }
    QString counts(CleanerCategory category) const
    {
        // The card's summary label, for example 2 files · 3 KB, Scanning… or Left out: see above.
        return card(category)->findChild<QLabel *>(QStringLiteral("cleanerCardCounts"))->text();
    }
    QString status() const { return child<QLabel>("cleanerCompleted")->text(); }
    QColor statusColor() const
    {
        return child<QLabel>("cleanerCompleted")->palette().color(QPalette::WindowText);
    }
    void scanAndWait()
    {
        // The spy is made before the click, so a scan that finishes at once is still counted.
        QSignalSpy finished(engine.get(), &CleanerEngine::scanFinished);
        child<QPushButton>("cleanerScanButton")->click();
        ASSERT_TRUE(test::processEventsUntil([&] { return finished.count() > 0; }));
    }
    /** Clean selected, confirmed in the dialog; waits for the clean to end. */
    void cleanAndWait()
    {
        ASSERT_TRUE(cleanButton()->isEnabled());
        cleanButton()->click();
        ASSERT_NE(view->confirmationDialog(), nullptr);
        // The spy is made after the clean button, which only opens the dialog, and before the
        // confirmation, which starts the clean.
        QSignalSpy cleaned(engine.get(), &CleanerEngine::cleanFinished);
        view->confirmationDialog()
            ->findChild<QPushButton *>(QStringLiteral("cleanerConfirmButton"))
            ->click();
        ASSERT_TRUE(test::processEventsUntil([&] { return cleaned.count() > 0; }));
    }
    /** The review list of a category, opened. */
    CleanerReviewModel *openReview(CleanerCategory category)
    {
        // Opens the card's review list and then returns its model, which the tests drive through
        // setData as a user would.
        card(category)->setReviewOpen(true);
        return card(category)->reviewModel();
    }
    /** The row of the file named `name` in an open review list. */
    QModelIndex fileRow(CleanerReviewModel *model, const QString &name) const
    {
        // Searches every folder for a file row by its display name. It returns an invalid index
        // when nothing matches, which the tests use to see that a row was removed.
        for (int f = 0; f < model->rowCount(); ++f) {
            const QModelIndex folder = model->index(f, 0);
            for (int r = 0; r < model->rowCount(folder); ++r) {
                const QModelIndex row = model->index(r, 0, folder);
                if (row.data().toString() == name)
                    return row;
            }
        }
        return {};
    }

    // Members are destroyed in reverse order, so the fixture's files outlive everything declared
    // after it.
    FixtureHome fixture;
    test::ManualClock clock;
    std::unique_ptr<PreferencesStore> store;
    std::unique_ptr<CleanerHistoryStore> history;
    std::shared_ptr<TestOpenFiles> openFiles;
    std::unique_ptr<CleanerEngine> engine;
    std::unique_ptr<CleanerView> view;
};

TEST_F(CleanerViewTest, BeforeAnyScanShowsTheEmptyStateAndCannotClean)
{
    // With no result and no history, only the empty state and the scan button are live. The total
    // reads 0 B from the empty history.
    EXPECT_TRUE(child<QWidget>("cleanerEmptyState")->isVisible());
    EXPECT_FALSE(card(CleanerCategory::userCaches)->isVisible());
    EXPECT_FALSE(cleanButton()->isEnabled());
    EXPECT_TRUE(child<QPushButton>("cleanerScanButton")->isEnabled());
    EXPECT_FALSE(child<QWidget>("cleanerProgress")->isVisible());
    EXPECT_FALSE(child<QWidget>("cleanerPotential")->isVisible());
    EXPECT_FALSE(child<QWidget>("cleanerLastScan")->isVisible());
    EXPECT_FALSE(child<QWidget>("cleanerLastScanSummary")->isVisible());
    EXPECT_FALSE(child<QLabel>("cleanerHistoryLast")->isVisible());
    EXPECT_EQ(child<QLabel>("cleanerHistoryTotal")->text(), QStringLiteral("Freed in total: 0 B"));
    EXPECT_NE(child<QLabel>("cleanerCustomEmpty"), nullptr);
    // The shell shows the screen's title; the screen does not repeat it.
    for (QLabel *label : view->findChildren<QLabel *>())
        EXPECT_NE(label->text(), QStringLiteral("Smart Cleaner"));
}

TEST_F(CleanerViewTest, DuringAScanTheRunningCategoryAndStopShowAndCleaningWaits)
{
    // With hold set, the scan blocks in the open-file query. At that point the progress label
    // names User Temp Files, and that card is the one marked Scanning.
    openFiles->hold = true;
    child<QPushButton>("cleanerScanButton")->click();
    ASSERT_TRUE(test::processEventsUntil([&] { return openFiles->entered.available() > 0; }));
    // One more pass lets queued progress updates reach the widgets after the block has been seen.
    QCoreApplication::processEvents();
    EXPECT_FALSE(child<QWidget>("cleanerEmptyState")->isVisible());
    EXPECT_TRUE(card(CleanerCategory::userTempFiles)->isVisible());
    EXPECT_FALSE(card(CleanerCategory::customLocations)->isVisible());
    EXPECT_EQ(counts(CleanerCategory::userTempFiles), QStringLiteral("Scanning…"));
    EXPECT_FALSE(card(CleanerCategory::userCaches)
                     ->findChild<QLabel *>(QStringLiteral("cleanerCardCounts"))
                     ->isVisible());
    EXPECT_FALSE(child<QPushButton>("cleanerScanButton")->isEnabled());
    EXPECT_FALSE(cleanButton()->isEnabled());
    EXPECT_TRUE(child<QPushButton>("cleanerCancelButton")->isVisible());
    EXPECT_FALSE(child<QPushButton>("cleanerCancelCleanButton")->isVisible());
    EXPECT_TRUE(child<QProgressBar>("cleanerProgress")->isVisible());
    EXPECT_EQ(child<QLabel>("cleanerProgressLabel")->text(),
              QStringLiteral("Scanning User Temp Files…"));
    // Before a result exists the default selection shows, and cannot be changed.
    auto *devCaches = card(CleanerCategory::devCaches)->findChild<QCheckBox *>();
    EXPECT_FALSE(devCaches->isChecked());
    EXPECT_FALSE(devCaches->isEnabled());
    EXPECT_TRUE(card(CleanerCategory::userTempFiles)->findChild<QCheckBox *>()->isChecked());

    // The checks right after the cancel click need no wait. No result exists, so the screen goes
    // back to its empty state, and the held call stays blocked until TearDown frees it.
    child<QPushButton>("cleanerCancelButton")->click();
    EXPECT_TRUE(child<QWidget>("cleanerEmptyState")->isVisible());
    EXPECT_FALSE(child<QProgressBar>("cleanerProgress")->isVisible());
    EXPECT_TRUE(child<QPushButton>("cleanerScanButton")->isEnabled());
}

// The whole walk on the real engine and a real home: scan, review, confirm, clean, the cards
// after the clean, and a second clean with nothing left to do.
TEST_F(CleanerViewTest, FiguresFollowTheScanTheTicksAndEveryClean)
{
    // 2000 + 600 = 2600 B of temp files round to 3 KB, the 3000 B cache file shows as 3 KB, and
    // the 5600 B total rounds to 6 KB.
    const QString tempA = FixtureHome::file(fixture.tmp() + QStringLiteral("/a.tmp"), 2000);
    const QString tempB = FixtureHome::file(fixture.tmp() + QStringLiteral("/b.tmp"), 600);
    const QString cached = FixtureHome::file(fixture.cache() + QStringLiteral("/app/c.bin"), 3000);
    scanAndWait();
    EXPECT_EQ(counts(CleanerCategory::userTempFiles), QStringLiteral("2 files · 3 KB"));
    EXPECT_EQ(counts(CleanerCategory::userCaches), QStringLiteral("1 file · 3 KB"));
    EXPECT_EQ(counts(CleanerCategory::diagnosticLogs), QStringLiteral("0 files · 0 B"));
    EXPECT_EQ(child<QLabel>("cleanerPotential")->text(), QStringLiteral("6 KB"));
    EXPECT_EQ(child<QLabel>("cleanerFound")->text(), QStringLiteral("6 KB found in 3 files"));
    EXPECT_EQ(cleanButton()->text(), QStringLiteral("Clean selected (6 KB)"));
    EXPECT_TRUE(child<QWidget>("cleanerLastScan")->isVisible());

    // Unticking a file keeps it: the selection, the button and the confirmation follow.
    CleanerReviewModel *temp = openReview(CleanerCategory::userTempFiles);
    const QModelIndex b = fileRow(temp, QStringLiteral("b.tmp"));
    ASSERT_TRUE(b.isValid());
    ASSERT_TRUE(temp->setData(b, Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(fileRow(temp, QStringLiteral("b.tmp")).data(Qt::CheckStateRole).toInt(),
              Qt::Unchecked);
    // Unticking b.tmp (600 B) leaves 2000 + 3000 = 5000 B, so the button, the potential and the
    // confirmation all read 5 KB.
    EXPECT_EQ(cleanButton()->text(), QStringLiteral("Clean selected (5 KB)"));
    EXPECT_EQ(child<QLabel>("cleanerPotential")->text(), QStringLiteral("5 KB"));
    cleanButton()->click();
    ASSERT_NE(view->confirmationDialog(), nullptr);
    EXPECT_EQ(view->confirmationDialog()->text(), QStringLiteral("Delete 2 files (5 KB)?"));
    view->confirmationDialog()
        ->findChild<QPushButton *>(QStringLiteral("cleanerConfirmCancel"))
        ->click();
    // Cancelling the dialog deletes nothing. The test waits until the view has dropped the dialog
    // before it cleans for real.
    ASSERT_TRUE(test::processEventsUntil([&] { return view->confirmationDialog() == nullptr; }));

    cleanAndWait();
    EXPECT_FALSE(QFile::exists(tempA));
    EXPECT_FALSE(QFile::exists(cached));
    EXPECT_TRUE(QFile::exists(tempB));
    // The status counts only what was deleted: a.tmp and c.bin, 5000 B in all.
    EXPECT_EQ(status(), QStringLiteral("✔ Deleted 2 files, freed 5 KB."));
    // The cards show what remains: the kept file, still unticked.
    EXPECT_EQ(counts(CleanerCategory::userTempFiles), QStringLiteral("1 file · 600 B"));
    EXPECT_EQ(counts(CleanerCategory::userCaches), QStringLiteral("0 files · 0 B"));
    EXPECT_EQ(fileRow(temp, QStringLiteral("b.tmp")).data(Qt::CheckStateRole).toInt(),
              Qt::Unchecked);
    // Nothing remains ticked, so the potential is 0 B, while found still counts the kept b.tmp.
    EXPECT_EQ(child<QLabel>("cleanerPotential")->text(), QStringLiteral("0 B"));
    EXPECT_EQ(child<QLabel>("cleanerFound")->text(), QStringLiteral("600 B found in 1 file"));
    EXPECT_FALSE(cleanButton()->isEnabled());
    EXPECT_EQ(cleanButton()->text(), QStringLiteral("Clean selected"));
    EXPECT_EQ(child<QLabel>("cleanerHistoryTotal")->text(), QStringLiteral("Freed in total: 5 KB"));
    EXPECT_TRUE(child<QLabel>("cleanerHistoryLast")->isVisible());

    // Ticked again, the kept file is the second clean; after it nothing is left to do.
    ASSERT_TRUE(
        temp->setData(fileRow(temp, QStringLiteral("b.tmp")), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(cleanButton()->text(), QStringLiteral("Clean selected (600 B)"));
    cleanAndWait();
    EXPECT_FALSE(QFile::exists(tempB));
    EXPECT_EQ(status(), QStringLiteral("✔ Deleted 1 file, freed 600 B."));
    EXPECT_EQ(counts(CleanerCategory::userTempFiles), QStringLiteral("0 files · 0 B"));
    EXPECT_EQ(child<QLabel>("cleanerFound")->text(), QStringLiteral("Nothing left to clean."));
    EXPECT_FALSE(cleanButton()->isEnabled());
    EXPECT_FALSE(card(CleanerCategory::userTempFiles)
                     ->findChild<QWidget *>(QStringLiteral("cleanerCardReview"))
                     ->isVisible());
    // The history total adds both cleans: 5000 + 600 = 5600 B, shown as 6 KB.
    EXPECT_EQ(child<QLabel>("cleanerHistoryTotal")->text(), QStringLiteral("Freed in total: 6 KB"));
}

TEST_F(CleanerViewTest, UntickingEverySelectedCategoryDisablesClean)
{
    FixtureHome::file(fixture.tmp() + QStringLiteral("/a"), 10);
    scanAndWait();
    ASSERT_TRUE(cleanButton()->isEnabled());
    // kAllCleanerCategories covers every card, so no category stays selected.
    for (CleanerCategory category : kAllCleanerCategories)
        card(category)->findChild<QCheckBox *>()->setChecked(false);
    EXPECT_FALSE(cleanButton()->isEnabled());
    EXPECT_EQ(child<QLabel>("cleanerPotential")->text(), QStringLiteral("0 B"));
    // A selected category without files does not enable it.
    card(CleanerCategory::devCaches)->findChild<QCheckBox *>()->setChecked(true);
    EXPECT_FALSE(cleanButton()->isEnabled());
    card(CleanerCategory::userTempFiles)->findChild<QCheckBox *>()->setChecked(true);
    EXPECT_TRUE(cleanButton()->isEnabled());
}

TEST_F(CleanerViewTest, ConfirmationNamesTheFilesAndSizeAndDefaultsToCancel)
{
    for (int i = 0; i < 1234; ++i)
        FixtureHome::file(fixture.cache() + QStringLiteral("/many/f%1").arg(i), 1);
    scanAndWait();
    cleanButton()->click();
    QMessageBox *box = view->confirmationDialog();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("Delete 1,234 files (1 KB)?"));
    EXPECT_EQ(box->informativeText(),
              QStringLiteral("They are not moved to the Trash. This cannot be undone."));
    auto *remove = box->findChild<QPushButton *>(QStringLiteral("cleanerConfirmButton"));
    auto *cancel = box->findChild<QPushButton *>(QStringLiteral("cleanerConfirmCancel"));
    EXPECT_EQ(remove->text(), QStringLiteral("Delete"));
    EXPECT_EQ(box->buttonRole(remove), QMessageBox::DestructiveRole);
    // Cancel is both the default button and the escape button, so neither key can reach the
    // destructive Delete.
    EXPECT_EQ(box->defaultButton(), cancel);
    EXPECT_EQ(box->escapeButton(), cancel);

    // Return takes the default button, Escape the escape button: neither deletes.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        // On the first pass the dialog opened above is still there; the second pass opens it
        // again.
        if (!view->confirmationDialog())
            cleanButton()->click();
        ASSERT_TRUE(
            test::processEventsUntil([&] { return view->confirmationDialog() != nullptr; }));
        QTest::keyClick(view->confirmationDialog(), key);
        ASSERT_TRUE(
            test::processEventsUntil([&] { return view->confirmationDialog() == nullptr; }));
        EXPECT_TRUE(QFile::exists(fixture.cache() + QStringLiteral("/many/f0")));
        // The engine is still in preview, so neither key started a clean.
        EXPECT_EQ(engine->phase().kind, CleanerPhase::Kind::preview);
    }
}

TEST_F(CleanerViewTest, AFolderRowIsTickedByItsFilesAndTicksThemAll)
{
    FixtureHome::file(fixture.cache() + QStringLiteral("/app/one"), 10);
    FixtureHome::file(fixture.cache() + QStringLiteral("/app/two"), 20);
    scanAndWait();
    CleanerReviewModel *model = openReview(CleanerCategory::userCaches);
    ASSERT_EQ(model->rowCount(), 1);
    const QModelIndex folder = model->index(0, 0);
    // The cache root's app folder is shown relative to that root, as the model test checks with
    // fixed roots.
    EXPECT_EQ(folder.data().toString(), QStringLiteral("app"));
    auto state = [&] {
        return Qt::CheckState(model->index(0, 0).data(Qt::CheckStateRole).toInt());
    };
    EXPECT_EQ(state(), Qt::Checked);
    model->setData(fileRow(model, QStringLiteral("one")), Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_EQ(state(), Qt::PartiallyChecked);
    model->setData(fileRow(model, QStringLiteral("two")), Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_EQ(state(), Qt::Unchecked);
    EXPECT_FALSE(cleanButton()->isEnabled() && engine->selectedCount() > 0 &&
                 engine->selectedBytes() == 30);

    // Ticking the folder ticks both files again and brings the engine's selection back to 10 + 20
    // = 30 B.
    model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole);
    EXPECT_EQ(state(), Qt::Checked);
    const CleanerCategoryResult &result = model->result();
    EXPECT_TRUE(result.isTicked(0) && result.isTicked(1));
    EXPECT_EQ(engine->selectedBytes(), 30);
}

TEST_F(CleanerViewTest, FilesTheCleanCouldNotDeleteStayWithTheirReason)
{
    const QString busy = FixtureHome::file(fixture.cache() + QStringLiteral("/app/busy"), 100);
    FixtureHome::file(fixture.cache() + QStringLiteral("/app/free"), 200);
    scanAndWait();
    // A program opens the file between the scan and the clean.
    openFiles->setOpen({test::identityOf(busy)});
    // busy is now listed as open, so the clean keeps it and deletes only free (200 B).
    cleanAndWait();
    EXPECT_TRUE(QFile::exists(busy));
    EXPECT_EQ(status(), QStringLiteral("Deleted 1 file, freed 200 B. 1 file could not be "
                                       "deleted; see its category below."));
    // A clean that failed in part is not shown in the success colour.
    EXPECT_NE(statusColor(), NorvTheme::success());
    auto *failures = card(CleanerCategory::userCaches)
                         ->findChild<QLabel *>(QStringLiteral("cleanerCardFailures"));
    ASSERT_TRUE(failures->isVisible());
    EXPECT_EQ(failures->text(), QStringLiteral("1 file could not be deleted"));
    // The card's counts drop to what is left: busy, 100 B.
    EXPECT_EQ(counts(CleanerCategory::userCaches), QStringLiteral("1 file · 100 B"));

    card(CleanerCategory::userCaches)
        ->findChild<QPushButton *>(QStringLiteral("cleanerCardShowFailures"))
        ->click();
    // Show failures opens the review and expands the failed file's folder, so its reason is in
    // view.
    ASSERT_TRUE(card(CleanerCategory::userCaches)->isReviewOpen());
    CleanerReviewModel *model = card(CleanerCategory::userCaches)->reviewModel();
    const QModelIndex row = fileRow(model, QStringLiteral("busy"));
    ASSERT_TRUE(row.isValid());
    EXPECT_EQ(row.siblingAtColumn(CleanerReviewModel::noteColumn).data().toString(),
              QStringLiteral("In use by a running program"));
    EXPECT_TRUE(card(CleanerCategory::userCaches)->reviewList()->isExpanded(row.parent()));
}

TEST_F(CleanerViewTest, ACleanThatEndsWithoutDeletingSaysSoWithoutSuccess)
{
    const QString a = FixtureHome::file(fixture.tmp() + QStringLiteral("/a"), 100);
    const QString b = FixtureHome::file(fixture.tmp() + QStringLiteral("/b"), 100);
    scanAndWait();

    // Stopped before its first file: the clean waits on the open-file listing meanwhile.
    openFiles->hold = true;
    cleanButton()->click();
    view->confirmationDialog()
        ->findChild<QPushButton *>(QStringLiteral("cleanerConfirmButton"))
        ->click();
    ASSERT_TRUE(test::processEventsUntil([&] { return openFiles->entered.available() > 0; }));
    // The clean is held before its first file, so the progress reads 0 of the 2 files.
    EXPECT_EQ(child<QLabel>("cleanerProgressLabel")->text(),
              QStringLiteral("Deleting… 0 of 2 files"));
    EXPECT_FALSE(child<QPushButton>("cleanerScanButton")->isEnabled());
    EXPECT_FALSE(cleanButton()->isEnabled());
    auto *cancel = child<QPushButton>("cleanerCancelCleanButton");
    ASSERT_TRUE(cancel->isVisible());
    QSignalSpy cleaned(engine.get(), &CleanerEngine::cleanFinished);
    cancel->click();
    // The stop is asked for at once, but the clean ends only after the held call returns. The
    // label says so until then.
    EXPECT_EQ(child<QLabel>("cleanerProgressLabel")->text(),
              QStringLiteral("Stopping after the current file…"));
    // hold is cleared before the permit is given, so the clean cannot block again on a later call.
    openFiles->hold = false;
    openFiles->release.release();
    ASSERT_TRUE(test::processEventsUntil([&] { return cleaned.count() > 0; }));
    EXPECT_TRUE(QFile::exists(a) && QFile::exists(b));
    EXPECT_EQ(status(), QStringLiteral("Clean stopped. Nothing was deleted."));
    EXPECT_NE(statusColor(), NorvTheme::success());
    EXPECT_FALSE(status().contains(QStringLiteral("✔")));

    // Removed by someone else before the clean: neither freed nor failed.
    QFile::remove(a);
    QFile::remove(b);
    cleanAndWait();
    // Both files vanished before the clean, so it neither deleted nor failed anything: the plain
    // message, and empty counts.
    EXPECT_EQ(status(), QStringLiteral("Nothing was deleted."));
    EXPECT_EQ(counts(CleanerCategory::userTempFiles), QStringLiteral("0 files · 0 B"));
}

TEST_F(CleanerViewTest, AfterARestartTheLastScanIsSummarisedNotNothingScanned)
{
    // Records a found size in the shared history. The new screen on the same store shows it as a
    // summary while no live result exists.
    history->didFinishScan(38'200'000);
    makeScreen();
    EXPECT_FALSE(child<QWidget>("cleanerEmptyState")->isVisible());
    EXPECT_FALSE(child<QWidget>("cleanerPotential")->isVisible());
    auto *summary = child<QLabel>("cleanerLastScanSummary");
    ASSERT_TRUE(summary->isVisible());
    // The date comes from the test clock; the time part is not checked. English writes 38.2 MB
    // with a decimal point.
    EXPECT_TRUE(summary->text().startsWith(QStringLiteral("Last scan 1 Mar 2025, ")))
        << summary->text().toStdString();
    EXPECT_TRUE(summary->text().endsWith(QStringLiteral(" found 38.2 MB — scan again to review.")))
        << summary->text().toStdString();
    EXPECT_FALSE(cleanButton()->isEnabled());
}

TEST_F(CleanerViewTest, AFolderThePolicyRefusesIsNamedWithItsReason)
{
    struct Case
    {
        QString folder;
        QLocale locale;
        QString reason;
    };
    const Case cases[] = {
        {fixture.home, kEnglish, QStringLiteral("it is your home folder")},
        {QStringLiteral("/"), kEnglish, QStringLiteral("it is the root of the file system")},
        {QStringLiteral("/etc"), kEnglish, QStringLiteral("it belongs to the system")},
        {fixture.home + QStringLiteral("/Documents"), kEnglish,
         QStringLiteral("it is inside a protected personal folder")},
        {QStringLiteral("/usr"), kRussian, QStringLiteral("она принадлежит системе")},
    };
    for (const Case &c : cases) {
        // A new screen for each case, so one case's message cannot carry into the next. The last
        // case leaves a Russian screen for the accepted folder below.
        makeScreen(c.locale);
        view->setFolderChooser([&](QWidget *) { return c.folder; });
        child<QPushButton>("cleanerAddFolder")->click();
        EXPECT_TRUE(engine->customRoots().isEmpty()) << c.folder.toStdString();
        auto *problem = child<QLabel>("cleanerCustomProblem");
        ASSERT_TRUE(problem->isVisible()) << c.folder.toStdString();
        // The message names the folder and ends with the reason and a full stop.
        EXPECT_TRUE(problem->text().endsWith(c.reason + u'.')) << problem->text().toStdString();
        EXPECT_TRUE(problem->text().contains(c.folder)) << problem->text().toStdString();
    }

    // An accepted folder clears the message and adds its row and card.
    const QString folder = fixture.home + QStringLiteral("/proj");
    // The accepted folder must exist on disk.
    ASSERT_TRUE(QDir().mkpath(folder));
    view->setFolderChooser([&](QWidget *) { return folder; });
    child<QPushButton>("cleanerAddFolder")->click();
    EXPECT_FALSE(child<QLabel>("cleanerCustomProblem")->isVisible());
    EXPECT_EQ(engine->customRoots(), QStringList{folder});
    EXPECT_EQ(view->findChildren<QWidget *>(QStringLiteral("cleanerCustomRow")).size(), 1);
}

TEST_F(CleanerViewTest, BannersNameSkippedRootsAndTheRootAccount)
{
    const uint someUser = 4242; // the tests may run as root
    // TMPDIR is pointed at the home folder, which the location policy refuses. The owner is set so
    // that the root banner stays hidden.
    makeScreen(kEnglish, {{QStringLiteral("TMPDIR"), fixture.home}}, someUser);
    auto *banner = child<QWidget>("cleanerSkippedBanner");
    ASSERT_TRUE(banner->isVisible());
    const QString text = child<QLabel>("cleanerSkippedRoots")->text();
    EXPECT_TRUE(text.contains(QStringLiteral("TMPDIR points to ")));
    EXPECT_TRUE(text.contains(QStringLiteral("(it is your home folder)")));
    EXPECT_TRUE(
        text.contains(QStringLiteral("Not cleaned there: User Temp Files, Installer Leftovers.")));
    EXPECT_FALSE(child<QWidget>("cleanerRootBanner")->isVisible());
    // The categories of the left-out folder say so instead of claiming they found nothing.
    scanAndWait();
    // The temp category uses the refused root and says so. Caches are unaffected.
    EXPECT_EQ(counts(CleanerCategory::userTempFiles), QStringLiteral("Left out: see above"));
    EXPECT_EQ(counts(CleanerCategory::userCaches), QStringLiteral("0 files · 0 B"));

    // Owner id 0 shows the root banner instead of the skipped-roots banner.
    makeScreen(kEnglish, {}, 0);
    EXPECT_FALSE(child<QWidget>("cleanerSkippedBanner")->isVisible());
    EXPECT_TRUE(child<QWidget>("cleanerRootBanner")->isVisible());
}

TEST_F(CleanerViewTest, ScanRefusedWhileAnotherProcessCleansSaysSo)
{
    FixtureHome::file(fixture.tmp() + QStringLiteral("/a"), 10);
    // The lock sits at the test's own path from locations(), which is the path the engine uses. It
    // is held for the rest of the test.
    const CleanLock held = CleanLock::hold(locations().cleanLockPath);
    ASSERT_TRUE(held.isLocked());
    QSignalSpy refused(engine.get(), &CleanerEngine::scanRefused);
    child<QPushButton>("cleanerScanButton")->click();
    ASSERT_TRUE(test::processEventsUntil([&] { return refused.count() > 0; }));
    EXPECT_EQ(status(), QStringLiteral("Another Norv is cleaning right now. Scan again when it "
                                       "has finished."));
    // A refused scan leaves the screen ready to scan again.
    EXPECT_TRUE(child<QPushButton>("cleanerScanButton")->isEnabled());
    EXPECT_TRUE(child<QWidget>("cleanerEmptyState")->isVisible());
}

TEST_F(CleanerViewTest, AlwaysKeepTakesAFileOutAndTheKeptListGivesItBack)
{
    const QString kept = FixtureHome::file(fixture.cache() + QStringLiteral("/app/keep.me"), 10);
    FixtureHome::file(fixture.cache() + QStringLiteral("/app/other"), 10);
    scanAndWait();
    EXPECT_NE(child<QLabel>("cleanerExclusionsEmpty"), nullptr);
    CleanerCategoryCard *caches = card(CleanerCategory::userCaches);
    CleanerReviewModel *model = openReview(CleanerCategory::userCaches);
    QTreeView *list = caches->reviewList();
    // Expanded so the file row can be selected.
    list->expandAll();
    list->selectionModel()->select(fileRow(model, QStringLiteral("keep.me")),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    auto *keep = caches->findChild<QPushButton *>(QStringLiteral("cleanerAlwaysKeep"));
    ASSERT_TRUE(keep->isEnabled());
    keep->click();
    // The exclusion is stored as the file's full path.
    EXPECT_EQ(engine->exclusions(), QStringList{kept});
    EXPECT_FALSE(fileRow(model, QStringLiteral("keep.me")).isValid());
    // Only other is left: 1 file, 10 B.
    EXPECT_EQ(counts(CleanerCategory::userCaches), QStringLiteral("1 file · 10 B"));
    // The exclusion rows are counted after one pass of the event loop.
    QCoreApplication::processEvents();
    const auto rows = view->findChildren<QWidget *>(QStringLiteral("cleanerExclusionRow"));
    ASSERT_EQ(rows.size(), 1);

    rows.first()->findChild<QAbstractButton *>(QStringLiteral("cleanerRemoveExclusion"))->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(engine->exclusions().isEmpty());
    EXPECT_TRUE(view->findChildren<QWidget *>(QStringLiteral("cleanerExclusionRow")).isEmpty());
    // With the exclusion gone, a new scan finds both files again: 20 B.
    scanAndWait();
    EXPECT_EQ(counts(CleanerCategory::userCaches), QStringLiteral("2 files · 20 B"));
}

TEST_F(CleanerViewTest, TheTempFilesMinimumAgeIsAStoredSetting)
{
    auto *age = child<QSpinBox>("cleanerTempAge");
    // Shows the 0 that SetUp stored.
    EXPECT_EQ(age->value(), 0);
    age->setValue(48);
    // The spin box writes to the store at once, with no further step.
    EXPECT_EQ(store->intValue(QString::fromLatin1(CleanerEngine::tempMinAgeHoursKey)), 48);
    // The next scan leaves young temp files alone.
    FixtureHome::file(fixture.tmp() + QStringLiteral("/young"), 10);
    scanAndWait();
    // A file made a moment ago is younger than 48 hours, so the scan skips it.
    EXPECT_EQ(counts(CleanerCategory::userTempFiles), QStringLiteral("0 files · 0 B"));
}

TEST_F(CleanerViewTest, RussianFiguresUseRussianWordsAndGrouping)
{
    makeScreen(kRussian);
    for (int i = 0; i < 1001; ++i)
        FixtureHome::file(fixture.cache() + QStringLiteral("/many/f%1").arg(i), 1);
    FixtureHome::file(fixture.tmp() + QStringLiteral("/a"), 2000);
    FixtureHome::file(fixture.tmp() + QStringLiteral("/b"), 2000);
    scanAndWait();
    // 1001 ends in 1 but not in 11, so Russian takes the singular файл. The group separator is
    // taken from the locale rather than written out, and 1001 B show as 1 КБ.
    EXPECT_EQ(
        counts(CleanerCategory::userCaches),
        QStringLiteral("1\u00a0001 файл · 1 КБ").replace(u'\u00a0', kRussian.groupSeparator()));
    EXPECT_EQ(counts(CleanerCategory::userTempFiles), QStringLiteral("2 файла · 4 КБ"));
    EXPECT_EQ(counts(CleanerCategory::diagnosticLogs), QStringLiteral("0 файлов · 0 Б"));
    // 5 КБ is the 1001 B of caches plus the 2 × 2000 B of temp files.
    EXPECT_EQ(cleanButton()->text(), QStringLiteral("Очистить выбранное (5 КБ)"));
    for (QLabel *label : view->findChildren<QLabel *>()) {
        if (label->isVisible()) {
            // No visible label may spell out a zero as a word in either language.
            EXPECT_FALSE(label->text().contains(QStringLiteral("Zero")) ||
                         label->text().contains(QStringLiteral("Ноль")))
                << label->text().toStdString();
        }
    }
}

TEST_F(CleanerViewTest, AFolderNamedInMarkupIsShownLiterally)
{
    // hostileText returns a name built around the given marker, which the tool tip check looks
    // for.
    const QString name = test::hostileText(QStringLiteral("FOLDERMARK"));
    const QString folder = fixture.home + u'/' + name;
    ASSERT_TRUE(QDir().mkpath(folder));
    view->setFolderChooser([&](QWidget *) { return folder; });
    child<QPushButton>("cleanerAddFolder")->click();
    QCoreApplication::processEvents();
    auto *row = view->findChild<QWidget *>(QStringLiteral("cleanerCustomRow"));
    ASSERT_TRUE(row);
    // The path may be shortened in the middle to fit, so every label of the row is checked, and
    // the tool tip holds the whole path, escaped.
    int tips = 0;
    for (QLabel *label : row->findChildren<QLabel *>()) {
        // Polished first, so the text format is checked as it stands once the label is set up for
        // display.
        label->ensurePolished();
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
        if (label->toolTip().contains(QStringLiteral("FOLDERMARK"))) {
            ++tips;
            EXPECT_TRUE(label->toolTip().contains(QStringLiteral("&lt;h1")));
        }
    }
    // Exactly one label of the row carries the full path in its tool tip.
    EXPECT_EQ(tips, 1);
}
