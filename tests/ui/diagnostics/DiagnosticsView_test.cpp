/*
 * Tests DiagnosticsView with a real DiagnosticsStore and each outside service replaced by a
 * fixture lambda: a fixed report with one module line, a counted machine summary, a temporary
 * folder and a save dialog that records the proposed path and returns chosenPath. Tests check
 * entry order and the empty hint, the inactive default of the status cards, and export behaviour:
 * the proposed dated name, replacement of a whole file, the confirmation text and a logged
 * failure. Results arrive asynchronously, so tests poll with processEventsUntil, and the fixture
 * waits for the global thread pool before its members are destroyed.
 */
#include "core/base/Clock.h"
#include "core/common/L10n.h"
#include "core/diagnostics/DiagnosticsStore.h"
#include "support/TestSupport.h"
#include "ui/diagnostics/DiagnosticsView.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <atomic>

using namespace norv;

namespace {

MachineSummary sampleSummary()
{
    MachineSummary summary;
    summary.modelName = QStringLiteral("ThinkPad X1 Carbon Gen 11");
    summary.osVersionString = QStringLiteral("Debian GNU/Linux 12");
    return summary;
}

struct DiagnosticsViewFixture : ::testing::Test
{
    // The destructor body runs before members are destroyed, so pool tasks still using store or
    // dir finish first.
    ~DiagnosticsViewFixture() override { QThreadPool::globalInstance()->waitForDone(); }

    DiagnosticsStore store{Clock::system()};
    QTemporaryDir dir;
    QString chosenPath;
    QStringList proposedPaths;
    // Counts summary calls; it is atomic, so the callback's increments and the test's reads need
    // no lock.
    std::atomic<int> summaryReads{0};
    // A fixed time, so the proposed file name is predictable, as the export test checks.
    const QDateTime generated{QDate(2025, 3, 9), QTime(12, 0), QTimeZone::systemTimeZone()};

    std::unique_ptr<DiagnosticsView> makeView(ModuleStates *states = nullptr)
    {
        DiagnosticsView::Services services;
        services.store = &store;
        // Null by default, which the status-card test relies on to see each module shown as
        // inactive.
        services.states = states;
        services.reportState = [this] {
            DiagnosticsReport report;
            report.generated = generated;
            report.modules = {{QStringLiteral("Smart Cleaner"), QStringLiteral("on, Active")}};
            report.entries = store.entries();
            return report;
        };
        services.machineSummary = [this] {
            ++summaryReads;
            return sampleSummary();
        };
        services.reportFolder = [this] { return dir.path(); };
        // An empty chosenPath makes export stop without writing, signalling or setting a status,
        // as the export test shows.
        services.chooseSavePath = [this](QWidget *, const QString &proposed) {
            proposedPaths << proposed;
            return chosenPath;
        };
        return std::make_unique<DiagnosticsView>(std::move(services),
                                                 QLocale(QStringLiteral("en_US")));
    }

    // Collects every label's text, so a status counts wherever the view places it.
    QStringList statusTexts(DiagnosticsView &view)
    {
        QStringList texts;
        for (QLabel *label : view.findChildren<QLabel *>())
            texts << label->text();
        return texts;
    }
};

} // namespace

TEST_F(DiagnosticsViewFixture, EntriesShowNewestFirstAndAVisitAddsNone)
{
    auto view = makeView();
    // Logged before the view shows, so showing must load entries that already exist, and showing
    // twice must add none.
    store.log(QStringLiteral("INFO"), NorvLogCategory::app, QStringLiteral("first"));
    store.log(QStringLiteral("WARNING"), NorvLogCategory::cleaner, QStringLiteral("second"));
    view->show();
    view->hide();
    view->show();
    ASSERT_TRUE(test::processEventsUntil([&] { return store.entries().size() == 2; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(store.entries().size(), 2) << "opening the screen is not an event";
    auto *list = view->findChild<QListWidget *>(QStringLiteral("diagnosticsEntries"));
    ASSERT_EQ(list->count(), 2);
    // Newest first: the later "second" entry is row 0.
    EXPECT_EQ(list->item(0)->text(), "second");
    auto *emptyHint = view->findChild<QLabel *>(QStringLiteral("diagnosticsEmptyHint"));
    ASSERT_NE(emptyHint, nullptr);
    EXPECT_FALSE(emptyHint->isVisible());

    view->findChild<QPushButton *>(QStringLiteral("diagnosticsClear"))->click();
    ASSERT_TRUE(test::processEventsUntil([&] { return store.entries().isEmpty(); }));
    EXPECT_EQ(list->count(), 0);
    EXPECT_TRUE(emptyHint->isVisible()) << "an empty log says what will appear in it";
}

TEST_F(DiagnosticsViewFixture, StatusCardsShowInactiveWithoutModuleStates)
{
    const QLocale en(QStringLiteral("en_US"));
    auto idle = makeView();
    EXPECT_TRUE(statusTexts(*idle).contains(L10n::tr(QStringLiteral("status.inactive"), en)));
    EXPECT_FALSE(statusTexts(*idle).contains(L10n::tr(QStringLiteral("status.active"), en)));
    EXPECT_TRUE(statusTexts(*idle).contains(L10n::tr(QStringLiteral("module.dynamicIsland"), en)));
}

TEST_F(DiagnosticsViewFixture, ExportProposesADatedNameInTheFolderAndConfirmsWhereItWent)
{
    auto view = makeView();
    QSignalSpy finished(view.get(), &DiagnosticsView::exportFinished);

    chosenPath.clear();
    // With an empty choice nothing is written and no signal fires, but the dated name in the
    // folder was still proposed.
    view->exportReport();
    QCoreApplication::processEvents();
    EXPECT_EQ(finished.count(), 0);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    EXPECT_EQ(proposedPaths,
              QStringList{QDir(dir.path()).filePath(QStringLiteral("norv-report-2025-03-09.txt"))});
    EXPECT_TRUE(view->exportStatus().isEmpty());

    // An existing file with other content checks that export replaces the file whole rather than
    // appending to it.
    chosenPath = dir.filePath(QStringLiteral("norv-report.txt"));
    QFile old(chosenPath);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older report that must be replaced whole");
    old.close();
    view->exportReport();
    ASSERT_TRUE(test::processEventsUntil([&] { return finished.count() == 1; }));
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    EXPECT_EQ(view->exportStatus(),
              QStringLiteral("Report saved to ") + QDir::toNativeSeparators(chosenPath));
    QFile written(chosenPath);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(written.readAll());
    EXPECT_TRUE(text.startsWith("Norv diagnostic report\nGenerated: "));
    EXPECT_TRUE(text.contains("  Model: ThinkPad X1 Carbon Gen 11\n"));
    EXPECT_TRUE(text.contains("  Smart Cleaner: on, Active\n"));
    EXPECT_TRUE(text.endsWith(QLatin1Char('\n')));
    EXPECT_FALSE(text.contains("older report"));
    EXPECT_EQ(summaryReads, 1) << "the summary is read for a report made before the screen showed";
}

TEST_F(DiagnosticsViewFixture, AFailedExportIsReportedNotPassedOffAsSaved)
{
    auto view = makeView();
    QSignalSpy finished(view.get(), &DiagnosticsView::exportFinished);
    // A path inside a folder that does not exist makes the write fail.
    chosenPath = dir.filePath(QStringLiteral("no-such-folder/norv-report.txt"));
    view->exportReport();
    ASSERT_TRUE(test::processEventsUntil([&] { return finished.count() == 1; }));
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    EXPECT_FALSE(QFile::exists(chosenPath));
    EXPECT_EQ(view->exportStatus(), QStringLiteral("Could not save the report to ") +
                                        QDir::toNativeSeparators(chosenPath) + QLatin1Char('.'));
    // The log keeps the failure with the system's reason.
    ASSERT_TRUE(test::processEventsUntil([&] { return store.entries().size() == 1; }));
    EXPECT_EQ(store.entries().constFirst().level, QStringLiteral("ERROR"));
    EXPECT_TRUE(store.entries().constFirst().message.contains(chosenPath));
}

TEST(DiagnosticsReportFolder, DocumentsWhenTheFolderExistsElseHome)
{
    // HOME and XDG_CONFIG_HOME point into a fresh temporary directory, so the documents location
    // resolves inside it and does not exist yet.
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral(".config")).toUtf8());
    EXPECT_EQ(DiagnosticsView::defaultReportFolder(), QDir::homePath())
        << "a documents folder nobody made is not where the dialog starts";
    // Resolved after HOME changed, so this path lies inside the temporary home.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    ASSERT_TRUE(QDir().mkpath(documents));
    EXPECT_EQ(DiagnosticsView::defaultReportFolder(), documents);
    qputenv("HOME", oldHome);
    // qgetenv gives a null array for an unset variable, so restoring must unset it rather than set
    // it to an empty value.
    if (oldConfig.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", oldConfig);
}
