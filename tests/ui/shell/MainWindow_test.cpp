/*
 * Exercises the main shell: a MainWindow built over an in-memory PreferencesStore,
 * AppConfiguration and NavigationState, plus MainWindowPresenter. The tests change the shared
 * navigation and configuration objects and check that the window follows: sidebar titles, the
 * detail router's screen and title, and notices, all rebuilt on a language change. Sidebar input
 * travels the other way, so clicks and arrow keys move the selection held in NavigationState. The
 * presenter tests check when opening reuses the selection and when it asks for a fallback instead
 * of restoring the window.
 */
#include "core/common/L10n.h"
#include "core/common/NavigationState.h"
#include "core/settings/AppConfiguration.h"
#include "core/settings/DynamicIslandConfiguration.h"
#include "core/settings/PreferencesStore.h"
#include "ui/shell/DetailRouter.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/MainWindowPresenter.h"
#include "ui/shell/PlaceholderScreen.h"
#include "ui/shell/SidebarView.h"

#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace norv;

namespace {

// Members initialize in declaration order, so store has to come first: island and config both
// dereference it, and config's lambda hands back island by reference.
struct ShellFixture : ::testing::Test
{
    std::unique_ptr<PreferencesStore> store = PreferencesStore::inMemory();
    DynamicIslandConfiguration island{*store};
    AppConfiguration config{*store, [this]() -> DynamicIslandConfiguration & { return island; }};
    NavigationState navigation;

    // An empty ScreenFactory is the default; one test passes a factory that builds only the
    // settings screen, which shows what the router does when the factory returns nullptr.
    std::unique_ptr<MainWindow> makeWindow(ScreenFactory factory = {})
    {
        return std::make_unique<MainWindow>(config, navigation, std::move(factory));
    }

    // Expected sidebar titles follow kAllDestinations order, each looked up through its
    // destination's localization key.
    static QStringList titlesIn(const QLocale &locale)
    {
        QStringList titles;
        for (NorvDestination destination : kAllDestinations)
            titles << L10n::tr(localizationKey(destination), locale);
        return titles;
    }
};

} // namespace

TEST_F(ShellFixture, SidebarListsSevenDestinationsInOrderWithHeaderAndVersion)
{
    auto window = makeWindow();
    // Small enough to tile to half of a 1600 px wide screen.
    EXPECT_LE(window->minimumWidth(), 800);
    EXPECT_LE(window->minimumHeight(), 560);
    // A window built with no language set shows the ru_RU titles.
    EXPECT_EQ(window->sidebar()->rowTitles(), titlesIn(QLocale(QStringLiteral("ru_RU"))));
    EXPECT_EQ(window->findChild<QLabel *>(QStringLiteral("sidebarHeader"))->text(), "Norv");
    EXPECT_EQ(window->findChild<QLabel *>(QStringLiteral("sidebarFooter"))->text(),
              QStringLiteral("v" NORV_VERSION));
    // Titles are real texts, not keys that fell through every table.
    for (const QString &title : window->sidebar()->rowTitles())
        EXPECT_FALSE(title.startsWith(QLatin1String("nav."))) << title.toStdString();
}

TEST_F(ShellFixture, SwitchingToEnglishRetitlesEveryDestinationWithoutMovingTheWindow)
{
    auto window = makeWindow();
    window->show();
    window->move(40, 50);
    const QRect before = window->geometry();
    navigation.setSelection(NorvDestination::systemMonitor);
    // The spy starts after the selection change, so it counts only rebuilds caused by the language
    // switch.
    QSignalSpy rebuilt(window.get(), &MainWindow::contentRebuilt);

    config.setLanguage(AppLanguage::en);

    // A single language change must rebuild the content exactly once.
    EXPECT_EQ(rebuilt.count(), 1);
    const QStringList english = titlesIn(QLocale(QStringLiteral("en_US")));
    EXPECT_EQ(window->sidebar()->rowTitles(), english);
    EXPECT_NE(english, titlesIn(QLocale(QStringLiteral("ru_RU"))));
    EXPECT_EQ(window->detailRouter()->title(),
              L10n::tr(QStringLiteral("nav.systemMonitor"), QLocale(QStringLiteral("en_US"))));
    // The rebuild keeps both the selected destination and the window geometry recorded before it.
    EXPECT_EQ(navigation.selection(), NorvDestination::systemMonitor);
    EXPECT_EQ(window->geometry(), before);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(ShellFixture, StoreNoticeSaysWhySettingsAreNotSavedInTheWindowLanguage)
{
    auto window = makeWindow();
    // A rebuild hands the old content to deleteLater.
    auto notice = [&] {
        // A rebuild hands the old label to deleteLater and it stays a child until then, so without
        // this flush findChild could return the stale notice.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return window->findChild<QLabel *>(QStringLiteral("notice"));
    };
    EXPECT_EQ(notice(), nullptr);
    const QString path = QStringLiteral("/home/u/.config/norv/preferences.sqlite3");
    // The notice is stored as a key plus arguments rather than finished text, which lets it be
    // rendered again in each language after a rebuild.
    window->setNotice(QStringLiteral("settings.store.readOnly"),
                      {path, QStringLiteral("Permission denied")});
    for (AppLanguage language : {AppLanguage::ru, AppLanguage::en}) {
        config.setLanguage(language);
        const QLabel *shown = notice();
        ASSERT_NE(shown, nullptr) << "kept across the rebuild";
        // With plain text format, the path and the system error are shown as written instead of
        // being read as rich text.
        EXPECT_EQ(shown->textFormat(), Qt::PlainText);
        EXPECT_EQ(shown->text(), L10n::format(L10n::tr(QStringLiteral("settings.store.readOnly"),
                                                       norv::locale(language)),
                                              {path, QStringLiteral("Permission denied")}));
        EXPECT_TRUE(shown->text().contains(path));
    }
    // An empty key removes the notice entirely.
    window->setNotice({});
    EXPECT_EQ(notice(), nullptr);
}

TEST_F(ShellFixture, EveryDestinationOpensAndUnbuiltToolsSayTheyAreNotAvailable)
{
    // The factory gets the destination, an argument this test ignores, the locale and the parent,
    // and returns nullptr for every tool except settings.
    auto window = makeWindow([](NorvDestination destination, const auto &, const QLocale &,
                                QWidget *parent) -> QWidget * {
        return destination == NorvDestination::settings ? new QLabel("settings screen", parent)
                                                        : nullptr;
    });
    for (NorvDestination destination : kAllDestinations) {
        navigation.setSelection(destination);
        QWidget *screen = window->detailRouter()->currentScreen();
        // The router must never leave the detail area empty: a null result from the factory
        // becomes a PlaceholderScreen.
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(qobject_cast<PlaceholderScreen *>(screen) != nullptr,
                  destination != NorvDestination::settings)
            << toString(destination).toStdString();
        // The title is compared with the lookup that takes no locale.
        EXPECT_EQ(window->detailRouter()->title(), L10n::tr(localizationKey(destination)));
    }
}

TEST_F(ShellFixture, SidebarClicksAndArrowKeysMoveTheSelection)
{
    auto window = makeWindow();
    window->show();
    auto *list = window->findChild<QListWidget *>(QStringLiteral("sidebarList"));
    ASSERT_NE(list, nullptr);
    list->setFocus();
    // The selection starts at overview in row 0, so Down moves it to row 1, smartCleaner.
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(navigation.selection(), NorvDestination::smartCleaner);
    // Rows follow destination order: row 5 is diagnostics and row 6, the last of the seven, is
    // settings.
    list->setCurrentRow(5);
    EXPECT_EQ(navigation.selection(), NorvDestination::diagnostics);
    // The binding also runs backwards, so setting the selection in NavigationState moves the
    // list's current row.
    navigation.setSelection(NorvDestination::settings);
    EXPECT_EQ(list->currentRow(), 6);
}

TEST_F(ShellFixture, PresenterKeepsOrChangesTheSelectionAndNeverRestoresAMinimizedWindow)
{
    auto window = makeWindow();
    MainWindowPresenter presenter(navigation);
    QSignalSpy selection(&navigation, &NavigationState::selectionChanged);
    QSignalSpy fallback(&presenter, &MainWindowPresenter::openMainWindowRequested);

    // Opening with no destination shows the window and leaves the selection alone.
    presenter.open(std::nullopt);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(selection.count(), 0);
    presenter.open(NorvDestination::overview); // already selected: nobody is told
    EXPECT_EQ(selection.count(), 0);
    // Only a change to a different destination emits selectionChanged, once.
    presenter.open(NorvDestination::diagnostics);
    EXPECT_EQ(selection.count(), 1);
    EXPECT_EQ(fallback.count(), 0);

    window->showMinimized();
    // When the window is minimized, the presenter emits openMainWindowRequested instead of
    // restoring it, and the window stays minimized.
    presenter.open(std::nullopt);
    EXPECT_EQ(fallback.count(), 1);
    EXPECT_TRUE(window->isMinimized());
}

TEST_F(ShellFixture, PresenterBringsBackAClosedMainWindow)
{
    auto window = makeWindow();
    MainWindowPresenter presenter(navigation);
    window->show();
    window->close();
    ASSERT_FALSE(window->isVisible());
    // A closed window is shown again, and the requested destination is routed to the detail area.
    presenter.open(NorvDestination::settings);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->detailRouter()->title(), L10n::tr(QStringLiteral("nav.settings")));
}
