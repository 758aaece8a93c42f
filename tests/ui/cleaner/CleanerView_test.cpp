#include "ui/cleaner/CleanerView.h"

#include "core/cleaner/CleanerEngine.h"
#include "core/cleaner/CleanerHistoryStore.h"
#include "core/common/L10n.h"
#include "core/settings/PreferencesStore.h"
#include "ui/common/InertText.h"
#include "unit/cleaner/CleanerTestSupport.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace norv;
using norv::test::FixtureHome;

namespace {

class HeldOpenFiles final : public OpenFilesSource
{
public:
    mutable QSemaphore entered;
    mutable QSemaphore release;
    std::atomic_bool hold{false};
    FileIdentitySet openFiles() const override
    {
        if (hold) {
            entered.release();
            release.acquire();
        }
        return {};
    }
};

const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);

} // namespace

class CleanerViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        store = PreferencesStore::inMemory();
        history = std::make_unique<CleanerHistoryStore>(*store, clock);
        openFiles = std::make_shared<HeldOpenFiles>();
        engine = std::make_unique<CleanerEngine>(*store, *history, clock, fixture.locations(),
                                                 openFiles, ::geteuid());
        view = std::make_unique<CleanerView>(*engine, *history, kEnglish);
        view->resize(700, 900);
        view->show();
    }
    void TearDown() override
    {
        openFiles->hold = false;
        openFiles->release.release(10);
        view.reset();
        engine.reset();
    }

    template <typename T> T *child(const char *name) const
    {
        return view->findChild<T *>(QString::fromLatin1(name));
    }
    QList<QWidget *> cards() const
    {
        QList<QWidget *> result;
        for (QWidget *widget : view->findChildren<QWidget *>()) {
            if (widget->objectName().startsWith(QLatin1String("cleanerCard_")))
                result.append(widget);
        }
        return result;
    }
    void scanAndWait()
    {
        QSignalSpy finished(engine.get(), &CleanerEngine::scanFinished);
        child<QPushButton>("cleanerScanButton")->click();
        ASSERT_TRUE(test::processEventsUntil([&] { return finished.count() > 0; }));
    }

    FixtureHome fixture;
    test::ManualClock clock;
    std::unique_ptr<PreferencesStore> store;
    std::unique_ptr<CleanerHistoryStore> history;
    std::shared_ptr<HeldOpenFiles> openFiles;
    std::unique_ptr<CleanerEngine> engine;
    std::unique_ptr<CleanerView> view;
};

TEST_F(CleanerViewTest, BeforeAnyScanShowsTheEmptyStateAndCannotClean)
{
    EXPECT_TRUE(child<QWidget>("cleanerEmptyState")->isVisible());
    EXPECT_TRUE(cards().isEmpty());
    EXPECT_FALSE(child<QPushButton>("cleanerCleanButton")->isEnabled());
    EXPECT_TRUE(child<QPushButton>("cleanerScanButton")->isEnabled());
    EXPECT_FALSE(child<QPushButton>("cleanerCancelButton")->isVisible());
    EXPECT_FALSE(child<QWidget>("cleanerLastScan")->isVisible());
    EXPECT_FALSE(child<QLabel>("cleanerHistoryLast")->isVisible());
    EXPECT_EQ(child<QLabel>("cleanerPotential")->text(), QStringLiteral("Zero KB"));
    EXPECT_NE(child<QLabel>("cleanerCustomEmpty"), nullptr);
}

TEST_F(CleanerViewTest, DuringTheFirstScanSixCardsWithoutCountsAndTheRunningCategory)
{
    openFiles->hold = true;
    child<QPushButton>("cleanerScanButton")->click();
    ASSERT_TRUE(test::processEventsUntil([&] { return openFiles->entered.available() > 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(cards().size(), 6);
    EXPECT_TRUE(view->findChildren<QLabel *>(QStringLiteral("cleanerCardCounts")).isEmpty());
    EXPECT_FALSE(child<QWidget>("cleanerEmptyState")->isVisible());
    EXPECT_FALSE(child<QPushButton>("cleanerScanButton")->isEnabled());
    EXPECT_TRUE(child<QPushButton>("cleanerCancelButton")->isVisible());
    EXPECT_FALSE(child<QPushButton>("cleanerCleanButton")->isEnabled());
    EXPECT_TRUE(child<QProgressBar>("cleanerProgress")->isVisible());
    EXPECT_EQ(child<QLabel>("cleanerProgressLabel")->text(), QStringLiteral("Scanning…"));
    EXPECT_EQ(child<QLabel>("cleanerScanningCategory")->text(), QStringLiteral("User Temp Files"));
    // Default selection shows before there is a result.
    auto *check = cards().at(4)->findChild<QCheckBox *>();
    EXPECT_FALSE(check->isChecked());
    EXPECT_TRUE(cards().at(0)->findChild<QCheckBox *>()->isChecked());

    child<QPushButton>("cleanerCancelButton")->click();
    EXPECT_TRUE(child<QWidget>("cleanerEmptyState")->isVisible());
    EXPECT_FALSE(child<QProgressBar>("cleanerProgress")->isVisible());
}

TEST_F(CleanerViewTest, ConfirmationGuardsTheCleanAndTheResultStaysVisible)
{
    const QString file = FixtureHome::file(fixture.tmp() + QStringLiteral("/a"), 1500);
    scanAndWait();
    auto *clean = child<QPushButton>("cleanerCleanButton");
    ASSERT_TRUE(clean->isEnabled());
    EXPECT_EQ(child<QLabel>("cleanerPotential")->text(), QStringLiteral("2 KB"));
    EXPECT_TRUE(child<QWidget>("cleanerLastScan")->isVisible());

    clean->click();
    ASSERT_NE(view->confirmationDialog(), nullptr);
    EXPECT_EQ(view->confirmationDialog()->text(), QStringLiteral("Delete the selected files?"));
    view->findChild<QPushButton *>(QStringLiteral("cleanerConfirmCancel"))->click();
    ASSERT_TRUE(test::processEventsUntil([&] { return view->confirmationDialog() == nullptr; }));
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(engine->phase().kind, CleanerPhase::Kind::preview);

    clean->click();
    QSignalSpy cleaned(engine.get(), &CleanerEngine::cleanFinished);
    view->findChild<QPushButton *>(QStringLiteral("cleanerConfirmButton"))->click();
    ASSERT_TRUE(test::processEventsUntil([&] { return cleaned.count() > 0; }));
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(child<QLabel>("cleanerCompleted")->text(), QStringLiteral("✔ Freed 2 KB"));
    EXPECT_TRUE(child<QLabel>("cleanerHistoryLast")->isVisible());
    EXPECT_EQ(child<QLabel>("cleanerHistoryTotal")->text(), QStringLiteral("Freed in total: 2 KB"));
    EXPECT_EQ(view->findChildren<QLabel *>(QStringLiteral("cleanerCardCounts")).first()->text(),
              QStringLiteral("1 · 2 KB"));
}

TEST_F(CleanerViewTest, UncheckingEverySelectedCategoryDisablesClean)
{
    FixtureHome::file(fixture.tmp() + QStringLiteral("/a"), 10);
    scanAndWait();
    ASSERT_TRUE(child<QPushButton>("cleanerCleanButton")->isEnabled());
    for (int i = 0; i < cards().size(); ++i)
        cards().at(i)->findChild<QCheckBox *>()->setChecked(false);
    EXPECT_FALSE(child<QPushButton>("cleanerCleanButton")->isEnabled());
    // A selected category with 0 bytes does not enable it.
    cards().at(5)->findChild<QCheckBox *>()->setChecked(true);
    EXPECT_FALSE(child<QPushButton>("cleanerCleanButton")->isEnabled());
}

TEST_F(CleanerViewTest, AddingAFolderAddsARowAndASeventhCardWithoutCounts)
{
    FixtureHome::file(fixture.tmp() + QStringLiteral("/a"), 10);
    scanAndWait();
    const QString folder = fixture.home + QStringLiteral("/proj");
    QStringList answers{QString(), folder};
    view->setFolderChooser([&](QWidget *) { return answers.takeFirst(); });
    child<QPushButton>("cleanerAddFolder")->click(); // cancelled
    EXPECT_TRUE(engine->customRoots().isEmpty());
    child<QPushButton>("cleanerAddFolder")->click();
    EXPECT_EQ(engine->customRoots(), QStringList{folder});
    EXPECT_EQ(view->findChildren<QWidget *>(QStringLiteral("cleanerCustomRow")).size(), 1);
    ASSERT_EQ(cards().size(), 7);
    EXPECT_EQ(cards().last()->objectName(), QStringLiteral("cleanerCard_customLocations"));
    EXPECT_EQ(cards().last()->findChild<QLabel *>(QStringLiteral("cleanerCardCounts")), nullptr);

    view->findChild<QWidget *>(QStringLiteral("cleanerCustomRow"))
        ->findChild<QAbstractButton *>(QStringLiteral("cleanerRemoveFolder"))
        ->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(engine->customRoots().isEmpty());
    EXPECT_EQ(cards().size(), 6);
}

TEST_F(CleanerViewTest, AFolderNamedInMarkupIsShownLiterally)
{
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
        label->ensurePolished();
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
        if (label->toolTip().contains(QStringLiteral("FOLDERMARK"))) {
            ++tips;
            EXPECT_TRUE(label->toolTip().contains(QStringLiteral("&lt;h1")));
        }
    }
    EXPECT_EQ(tips, 1);
}
