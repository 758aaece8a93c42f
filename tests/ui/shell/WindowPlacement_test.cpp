/*
 * Tests WindowPlacement, which keeps the window geometry, maximized state and selected sidebar
 * destination in PreferencesStore so they survive a restart. Launch reproduces one start against a
 * store file on disk: it reads the stored destination, builds the MainWindow and attaches
 * placement keeping. Separate Launch scopes on the same file stand in for successive runs. The
 * other tests call the static save, restore and lookup functions directly, including ontoScreens,
 * which pulls a frame that no screen shows back onto the primary screen.
 */
#include "ui/shell/WindowPlacement.h"

#include "core/common/NavigationState.h"
#include "core/settings/AppConfiguration.h"
#include "core/settings/DynamicIslandConfiguration.h"
#include "core/settings/PreferencesStore.h"
#include "ui/shell/MainWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

using namespace norv;

namespace {

/** One run of the window on the store file: what a start of Norv builds, minus the screens. */
struct Launch
{
    // The stored destination is applied before the window is built, so the window opens on that
    // row rather than switching to it afterwards.
    explicit Launch(const QString &file)
        : store(std::make_unique<PreferencesStore>(file))
    {
        if (const auto destination = WindowPlacement::storedDestination(*store))
            navigation.setSelection(*destination);
        window = std::make_unique<MainWindow>(config, navigation, ScreenFactory());
        window->keepPlacementIn(*store);
    }
    ~Launch()
    {
        // The window is destroyed first so anything it writes on the way out is queued, and the
        // wait then lets the next Launch on the same file read it.
        window.reset();
        store->waitForPendingWrites();
    }

    // store is declared before island and config, whose initializers dereference it, and it is set
    // in the constructor's init list, which runs before theirs.
    std::unique_ptr<PreferencesStore> store;
    DynamicIslandConfiguration island{*store};
    AppConfiguration config{*store, [this]() -> DynamicIslandConfiguration & { return island; }};
    NavigationState navigation;
    std::unique_ptr<MainWindow> window;
};

} // namespace

TEST(WindowPlacement, GeometryMaximizedStateAndSidebarRowSurviveARestart)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("prefs.sqlite"));
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // The window is placed 10 px below the top-left of the available area at minimum size, and the
    // assertion below guards screens too small to hold it.
    const QRect placed(available.topLeft() + QPoint(0, 10), MainWindow::kMinimumSize);
    ASSERT_TRUE(available.contains(placed)) << "the test screen is too small";

    {
        Launch first(file);
        EXPECT_EQ(first.navigation.selection(), NorvDestination::overview);
        first.window->show();
        first.window->setGeometry(placed);
        first.navigation.setSelection(NorvDestination::smartCleaner);
        // The first run saves by closing its window; the second saves explicitly because it ends
        // while maximized.
        first.window->close();
    }
    {
        Launch second(file);
        EXPECT_EQ(second.navigation.selection(), NorvDestination::smartCleaner);
        EXPECT_EQ(second.window->size(), placed.size());
        EXPECT_FALSE(second.window->isMaximized());
        second.window->showMaximized();
        second.navigation.setSelection(NorvDestination::diagnostics);
        // Quitting from the tray closes no window: the app saves on the way out.
        second.window->savePlacement();
    }
    {
        Launch third(file);
        EXPECT_EQ(third.navigation.selection(), NorvDestination::diagnostics);
        // The third window is never shown, so the requested state flag is read rather than
        // isMaximized.
        EXPECT_TRUE(third.window->windowState() & Qt::WindowMaximized);
        // Leaving the maximized state goes back to the size it had before.
        third.window->showNormal();
        // The normal size placed in the first run is kept underneath the maximized state.
        EXPECT_EQ(third.window->geometry().size(), placed.size());
    }
}

TEST(WindowPlacement, AWindowComesBackWhereItWasLeft)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("prefs.sqlite"));
    // A plain QWidget is enough, because saveGeometry and restoreGeometry take any widget.
    const QRect placed(130, 90, 320, 240);
    QRect frame;
    {
        PreferencesStore store(file);
        QWidget window;
        window.show();
        window.setGeometry(placed);
        // The frame is read after setGeometry, because the restored position is compared by frame
        // and not by client area.
        frame = window.frameGeometry();
        WindowPlacement::saveGeometry(window, store);
        store.waitForPendingWrites();
    }
    PreferencesStore store(file);
    QWidget window;
    ASSERT_TRUE(WindowPlacement::restoreGeometry(window, store));
    window.show();
    EXPECT_EQ(window.size(), placed.size());
    // Qt places a window restored before it is shown by the frame it expects, which may miss
    // by the decoration's height on some platforms (offscreen: 10 px).
    const QPoint drift = window.frameGeometry().topLeft() - frame.topLeft();
    // A 16 px Manhattan tolerance covers the 10 px offscreen drift noted above.
    EXPECT_LE(drift.manhattanLength(), 16) << drift.x() << "," << drift.y();
}

TEST(WindowPlacement, NothingStoredOrUnreadableKeepsTheFirstStartWindow)
{
    auto store = PreferencesStore::inMemory();
    store->setString(QString::fromLatin1(WindowPlacement::kDestinationKey),
                     QStringLiteral("noSuchScreen"));
    // An unknown destination name gives nullopt rather than falling back to some row.
    EXPECT_EQ(WindowPlacement::storedDestination(*store), std::nullopt);
    QWidget window;
    window.resize(900, 600);
    // With no geometry stored, restoring fails; unreadable bytes fail the same way, and the 900 by
    // 600 size survives both.
    EXPECT_FALSE(WindowPlacement::restoreGeometry(window, *store));
    store->setData(QString::fromLatin1(WindowPlacement::kGeometryKey), QByteArray("garbage"));
    EXPECT_FALSE(WindowPlacement::restoreGeometry(window, *store));
    EXPECT_EQ(window.size(), QSize(900, 600));
}

TEST(WindowPlacement, AFrameOffEveryScreenMovesOntoThePrimaryOne)
{
    // Two screens side by side; left is also passed as the primary screen.
    const QRect left(0, 0, 1920, 1080);
    const QRect right(1920, 0, 1280, 1024);
    const QList<QRect> both{left, right};
    struct Case
    {
        const char *what;
        QRect frame;
        QList<QRect> screens;
        QRect expected;
    };
    // These cases show that a 120 by 180 px visible corner keeps the frame, while a 20 by 20 px
    // sliver moves it. A moved frame is centred on the primary screen: (1920 - 900) / 2 = 510 and
    // (1080 - 600) / 2 = 240. A frame larger than the primary screen is cut down to that screen's
    // full rectangle.
    const Case cases[] = {
        {"inside", QRect(100, 100, 1000, 700), both, QRect(100, 100, 1000, 700)},
        {"on the second screen", QRect(2000, 50, 900, 600), both, QRect(2000, 50, 900, 600)},
        {"mostly off, its corner shows",
         QRect(1800, 900, 1000, 700),
         {left},
         QRect(1800, 900, 1000, 700)},
        {"the second screen is gone", QRect(2000, 50, 900, 600), {left}, QRect(510, 240, 900, 600)},
        {"a sliver shows", QRect(1900, 1060, 900, 600), {left}, QRect(510, 240, 900, 600)},
        {"bigger than the primary screen",
         QRect(-5000, 0, 2500, 1400),
         {left},
         QRect(0, 0, 1920, 1080)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WindowPlacement::ontoScreens(c.frame, c.screens, left), c.expected) << c.what;
}
