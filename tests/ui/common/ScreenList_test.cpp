#include "ui/common/ScreenList.h"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

using namespace norv;

// The offscreen platform has one screen, not built in: every mode must land on it, and a stored
// id of a screen that is gone must fall back to it rather than to nothing.
TEST(ScreenList, DescribesTheConnectedScreensAndResolvesEveryModeOnADesktopWithoutABuiltInPanel)
{
    const QList<ScreenDescription> screens = ScreenList::current();
    ASSERT_EQ(screens.size(), QGuiApplication::screens().size());
    ASSERT_FALSE(screens.isEmpty());
    EXPECT_TRUE(screens.first().primary);
    EXPECT_EQ(screens.first().id, stableDisplayId(QGuiApplication::primaryScreen()->name()));
    EXPECT_EQ(ScreenList::available().size(), screens.size());

    QScreen *primary = QGuiApplication::primaryScreen();
    for (auto mode : {IslandDisplayMode::builtIn, IslandDisplayMode::mainDisplay,
                      IslandDisplayMode::specific}) {
        EXPECT_EQ(ScreenList::resolvedScreen(mode, std::nullopt), primary);
        EXPECT_EQ(ScreenList::resolvedScreen(mode, 0xdeadbeefu), primary);
    }
    EXPECT_EQ(ScreenList::resolvedScreen(IslandDisplayMode::specific, screens.first().id), primary);
}
