/*
 * Checks how the monitor sidebar controller sizes, places, creates, hides and destroys its
 * floating panel. The pure helpers clampedWidth and panelFrame are checked against tables first.
 * The other tests drive a controller through SidebarRig, whose injected visible-area callback and
 * prepare hook let a test move or remove the screen and count how many panels were built. Settings
 * live in the base rig's configuration and take effect through applyConfiguration, reposition,
 * screen changes or the next panel.
 */
#include "support/TestSupport.h"
#include "ui/monitor/TrayTestRig.h"
#include "ui/monitor/sidebar/MonitorSidebarController.h"
#include "ui/monitor/sidebar/MonitorSidebarView.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

#include <cmath>

using namespace norv;
using namespace norv::test;

namespace {

// Fixture whose controller reads the screen area from `visible` instead of the real screen;
// resetting the optional stands for having no screen at all.
struct SidebarRig : MonitorUiRig
{
    std::optional<QRect> visible = QRect(0, 0, 1440, 860);
    // Counts preparePanel calls, one per newly created panel, so it tells reuse of a panel apart
    // from re-creation.
    int prepared = 0;
    std::unique_ptr<MonitorSidebarController> controller;

    SidebarRig()
    {
        MonitorSidebarController::Options options;
        // The lambdas capture this, so later writes to visible are seen by the controller's next
        // placement.
        options.visibleFrame = [this] { return visible; };
        options.preparePanel = [this](QWidget *) { ++prepared; };
        controller =
            std::make_unique<MonitorSidebarController>(config, *monitor, std::move(options));
    }

    QRect frame() const { return controller->panel()->geometry(); }
};

} // namespace

TEST(MonitorSidebarController, WidthIsClampedTo220Through420)
{
    // Widths are rounded, then held to 220..420: 219.6 becomes 220, 420.4 becomes 420, and
    // negative or NaN input falls to the minimum 220.
    const std::pair<double, int> cases[] = {{100, 220},         {600, 420},   {280, 280},
                                            {219.6, 220},       {420.4, 420}, {-5, 220},
                                            {std::nan(""), 220}};
    for (const auto &[configured, expected] : cases)
        EXPECT_EQ(MonitorSidebarController::clampedWidth(configured), expected) << configured;
}

TEST(MonitorSidebarController, FrameKeepsItsMarginsFromTheVisibleArea)
{
    struct Case
    {
        const char *what;
        QRect visible;
        double width;
        MonitorSidebarEdge edge;
        QRect expected;
    };
    // Margins are 8 at the chosen edge and 20 at top and bottom: 1440 − 300 − 8 = 1132 and 860 −
    // 2·20 = 820. On the second screen 600 clamps to 420 and y is 27 + 20 = 47. When the area is
    // lower than both margins (30 − 40 < 0), the height is held at 1 and the width still at least
    // 220.
    const Case cases[] = {
        {"right edge of 0..1440", QRect(0, 0, 1440, 860), 300, MonitorSidebarEdge::right,
         QRect(1132, 20, 300, 820)},
        {"left edge", QRect(0, 0, 1440, 860), 300, MonitorSidebarEdge::left,
         QRect(8, 20, 300, 820)},
        {"second screen below a top panel", QRect(1440, 27, 1920, 1053), 600,
         MonitorSidebarEdge::right, QRect(1440 + 1920 - 420 - 8, 47, 420, 1013)},
        {"screen lower than the margins", QRect(0, 0, 800, 30), 100, MonitorSidebarEdge::left,
         QRect(8, 20, 220, 1)},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(MonitorSidebarController::panelFrame(c.visible, c.width, c.edge), c.expected)
            << c.what;
    }
}

TEST(MonitorSidebarController, ToggleBeforeAnyShowCreatesAndShowsThePanel)
{
    SidebarRig rig;
    rig.config.setMonitorSidebarWidth(300);
    EXPECT_FALSE(rig.controller->isVisible());
    // The first toggle has no panel to flip, so it creates one at the configured width 300 and
    // shows it; prepared becomes 1.
    rig.controller->toggle();
    ASSERT_TRUE(rig.controller->panel());
    EXPECT_TRUE(rig.controller->isVisible());
    EXPECT_EQ(rig.frame(), QRect(1132, 20, 300, 820));
    // The view fills the panel from the panel's own origin, so its geometry is the panel's size at
    // 0,0.
    EXPECT_EQ(rig.controller->view()->geometry(), QRect(0, 0, 300, 820));
    EXPECT_EQ(rig.prepared, 1);

    const Qt::WindowFlags flags = rig.controller->panel()->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::Tool));
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));

    // Toggling a shown panel only hides it; the panel object stays.
    rig.controller->toggle();
    EXPECT_FALSE(rig.controller->isVisible());
    ASSERT_TRUE(rig.controller->panel());
}

TEST(MonitorSidebarController, HideAndShowReuseThePanelStopDropsIt)
{
    SidebarRig rig;
    rig.controller->show();
    QPointer<QWidget> first = rig.controller->panel();
    rig.controller->hide();
    EXPECT_FALSE(rig.controller->isVisible());
    // Showing again reuses the same widget, so prepare is not called a second time.
    rig.controller->show();
    EXPECT_EQ(rig.controller->panel(), first.data());
    EXPECT_EQ(rig.prepared, 1);

    // The level is chosen with the panel: a changed pin takes effect with the next panel only.
    rig.config.setMonitorSidebarPinned(false);
    rig.controller->hide();
    rig.controller->show();
    EXPECT_TRUE(rig.controller->panel()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    // stop deletes the panel, turning the QPointer null. The next show builds a new panel, which
    // reads the unpinned setting and so lacks the stay-on-top flag.
    rig.controller->stop();
    EXPECT_TRUE(first.isNull());
    EXPECT_FALSE(rig.controller->panel());
    EXPECT_FALSE(rig.controller->isVisible());
    rig.controller->show();
    ASSERT_TRUE(rig.controller->panel());
    EXPECT_FALSE(rig.controller->panel()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(rig.prepared, 2);
}

TEST(MonitorSidebarController, SettingsDecideShowingAndPlacement)
{
    SidebarRig rig;
    // The sidebar starts disabled, so applyConfiguration creates nothing, and reposition never
    // creates a panel on its own.
    rig.controller->applyConfiguration();
    EXPECT_FALSE(rig.controller->panel()) << "disabled panel must not be created";
    rig.controller->reposition();
    EXPECT_FALSE(rig.controller->panel()) << "reposition without a panel creates none";

    rig.config.setMonitorSidebarEnabled(true);
    rig.controller->applyConfiguration();
    EXPECT_TRUE(rig.controller->isVisible());
    // Default width 280 on the right edge: 1440 − 280 − 8 = 1152.
    EXPECT_EQ(rig.frame().x(), 1440 - 280 - 8);

    rig.config.setMonitorSidebarEdge(MonitorSidebarEdge::left);
    rig.controller->reposition();
    EXPECT_EQ(rig.frame().x(), 8);

    rig.config.setMonitorSidebarEnabled(false);
    rig.controller->applyConfiguration();
    EXPECT_FALSE(rig.controller->isVisible());
    rig.config.setMonitorSidebarEdge(MonitorSidebarEdge::right);
    // While disabled, reposition leaves the hidden panel where it was, even though the edge
    // setting changed.
    rig.controller->reposition();
    EXPECT_EQ(rig.frame().x(), 8) << "a disabled panel is not moved";
    EXPECT_FALSE(rig.controller->isVisible());
}

TEST(MonitorSidebarController, ScreenChangesMoveOnlyAnEnabledPanel)
{
    SidebarRig rig;
    rig.controller->show();
    rig.controller->hide();
    rig.visible = QRect(0, 0, 1920, 1080);
    // Disabled, a screen change neither shows nor moves the panel; it keeps its old x of 1152.
    rig.controller->screenParametersChanged();
    EXPECT_FALSE(rig.controller->isVisible()) << "disabled: a hidden panel stays hidden";
    EXPECT_EQ(rig.frame().x(), 1440 - 280 - 8);

    rig.config.setMonitorSidebarEnabled(true);
    rig.controller->screenParametersChanged();
    EXPECT_TRUE(rig.controller->isVisible());
    // Enabled, the same call shows the panel and fits it to 1920×1080: x is 1920 − 288 = 1632 and
    // the height is 1080 − 40 = 1040.
    EXPECT_EQ(rig.frame(), QRect(1920 - 280 - 8, 20, 280, 1040));

    // The screens' own signals reach the controller on a later turn of the event loop.
    rig.visible = QRect(0, 0, 1600, 900);
    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    emit screen->availableGeometryChanged(screen->availableGeometry());
    emit screen->geometryChanged(screen->geometry());
    // The emitted QScreen signals are handled on a later event-loop turn, so the check spins the
    // loop until x reaches 1600 − 288 = 1312.
    EXPECT_TRUE(processEventsUntil([&] { return rig.frame().x() == 1600 - 280 - 8; }));

    // No screen left: the panel stays as it was.
    rig.visible.reset();
    // With no visible area the frame keeps its last placement, height 900 − 40 = 860.
    rig.controller->screenParametersChanged();
    EXPECT_EQ(rig.frame(), QRect(1600 - 280 - 8, 20, 280, 860));
}

TEST(MonitorSidebarController, NoScreenMeansNoPanel)
{
    SidebarRig rig;
    rig.visible.reset();
    // Without a screen, neither toggle nor show builds a panel.
    rig.controller->toggle();
    rig.controller->show();
    EXPECT_FALSE(rig.controller->panel());
    EXPECT_FALSE(rig.controller->isVisible());
}

TEST(MonitorSidebarController, DefaultPlacementUsesTheResolvedScreen)
{
    MonitorUiRig rig;
    // Without options the controller places the panel using the panel's own screen, whose
    // available geometry gives the expected frame.
    MonitorSidebarController controller(rig.config, *rig.monitor);
    controller.show();
    ASSERT_TRUE(controller.panel());
    const QRect available = controller.panel()->screen()->availableGeometry();
    EXPECT_EQ(controller.panel()->geometry(),
              MonitorSidebarController::panelFrame(available, 280, MonitorSidebarEdge::right));
    // Drops the panel before the rig is destroyed.
    controller.stop();
}
