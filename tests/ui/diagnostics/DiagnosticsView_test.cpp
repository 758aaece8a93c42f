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
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
    DiagnosticsStore store{Clock::system()};
    QTemporaryDir dir;
    QString chosenPath;

    std::unique_ptr<DiagnosticsView> makeView()
    {
        DiagnosticsView::Services services;
        services.store = &store;
        services.machineSummary = [] { return sampleSummary(); };
        services.chooseSavePath = [this](QWidget *, const QString &proposed) {
            EXPECT_EQ(proposed, "norv-diagnostics.txt");
            return chosenPath;
        };
        return std::make_unique<DiagnosticsView>(std::move(services),
                                                 QLocale(QStringLiteral("en_US")));
    }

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
    EXPECT_EQ(list->item(0)->text(), "second");

    view->findChild<QPushButton *>(QStringLiteral("diagnosticsClear"))->click();
    ASSERT_TRUE(test::processEventsUntil([&] { return store.entries().isEmpty(); }));
    EXPECT_EQ(list->count(), 0);
}

TEST_F(DiagnosticsViewFixture, StatusCardsShowInactiveWithoutModuleStates)
{
    const QLocale en(QStringLiteral("en_US"));
    auto idle = makeView();
    EXPECT_TRUE(statusTexts(*idle).contains(L10n::tr(QStringLiteral("status.inactive"), en)));
    EXPECT_FALSE(statusTexts(*idle).contains(L10n::tr(QStringLiteral("status.active"), en)));
    EXPECT_TRUE(statusTexts(*idle).contains(L10n::tr(QStringLiteral("module.dynamicIsland"), en)));
}

TEST_F(DiagnosticsViewFixture, ExportWritesTheReportWithTheSummaryLineAndCancelWritesNothing)
{
    auto view = makeView();
    QSignalSpy finished(view.get(), &DiagnosticsView::exportFinished);

    chosenPath.clear();
    view->exportReport();
    QCoreApplication::processEvents();
    EXPECT_EQ(finished.count(), 0);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());

    chosenPath = dir.filePath(QStringLiteral("norv-diagnostics.txt"));
    QFile old(chosenPath);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older report that must be replaced whole");
    old.close();
    view->exportReport();
    ASSERT_TRUE(test::processEventsUntil([&] { return finished.count() == 1; }));
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    QFile written(chosenPath);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(written.readAll());
    EXPECT_TRUE(text.startsWith("Norv Diagnostic Report\nGenerated: "));
    EXPECT_TRUE(text.contains("\nThinkPad X1 Carbon Gen 11 \u00B7 Debian GNU/Linux 12\n"));
    EXPECT_FALSE(text.contains("older report"));
}

TEST_F(DiagnosticsViewFixture, AFailedExportIsReportedNotPassedOffAsSaved)
{
    auto view = makeView();
    QSignalSpy finished(view.get(), &DiagnosticsView::exportFinished);
    chosenPath = dir.filePath(QStringLiteral("no-such-folder/norv-diagnostics.txt"));
    view->exportReport();
    ASSERT_TRUE(test::processEventsUntil([&] { return finished.count() == 1; }));
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    EXPECT_FALSE(QFile::exists(chosenPath));
}
