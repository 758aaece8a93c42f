/*
 * Drives DynamicIslandController against fake collaborators and checks what it asks of the island
 * window: frame rectangles, input, bounding and blur regions, and show, hide and raise counts.
 * makeController wires a FakeBackend that writes into the fixture's BackendLog, a mutable screen
 * list, no pointer position, and a ManualScheduler shared with IslandStateManager, so timers fire
 * only through scheduler.advance. Settings change through edit(), which replaces the draft and
 * turns the event loop once, because the controller follows settings on a later turn. Tests click
 * in window-local points on the hosting view and use finishAnimation to jump an animation to its
 * end.
 */
#include "core/island/IslandAnimationPolicy.h"
#include "core/island/IslandPanelPlacement.h"
#include "core/island/IslandStateManager.h"
#include "core/island/data/nook/IslandNookStore.h"
#include "core/settings/DynamicIslandConfiguration.h"
#include "core/settings/PreferencesStore.h"
#include "platform/linux/island/LogindSleepWatcher.h"
#include "support/ManualTime.h"
#include "support/TestSupport.h"
#include "ui/island/DynamicIslandController.h"
#include "ui/island/DynamicIslandView.h"
#include "ui/island/IslandHostView.h"
#include "ui/island/IslandPassThroughHostingView.h"
#include "ui/island/nook/IslandNookDockView.h"
#include "ui/island/nook/IslandNookPanelHost.h"
#include "unit/island/IslandTestFakes.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace norv;
using namespace std::chrono_literals;

namespace {

/** What the controller asked of the window, kept after the backend is gone. */
struct BackendLog
{
    // Every request is appended, so last() is the current value and size() counts requests. The
    // fixture owns the log, so it survives a controller being replaced.
    QList<QRect> frames;
    QList<QList<QRect>> inputRegions;
    QList<QList<QRect>> boundingRegions;
    QList<QList<QRect>> blurRegions;
    int raises = 0;
    int shows = 0;
    int hides = 0;
    bool visible = false;
};

class FakeBackend : public IslandWindowBackend
{
public:
    // The log is held by reference, so every backend the factory makes writes into the same
    // fixture log.
    FakeBackend(QWidget &window, BackendLog &log, bool compositor)
        : m_window(&window)
        , m_log(log)
        , m_compositor(compositor)
    {}
    void setFrame(const QRect &frame, qreal) override { m_log.frames.append(frame); }
    void setInputRegion(const QList<QRect> &region) override { m_log.inputRegions.append(region); }
    void setBoundingRegion(const QList<QRect> &region) override
    {
        m_log.boundingRegions.append(region);
    }
    void setBlurRegion(const QList<QRect> &region) override { m_log.blurRegions.append(region); }
    void raise() override { ++m_log.raises; }
    void show() override
    {
        ++m_log.shows;
        m_log.visible = true;
        // show() also shows the real widget, while hide() only records the request.
        m_window->show();
    }
    void hide() override
    {
        ++m_log.hides;
        m_log.visible = false;
    }
    bool compositorPresent() const override { return m_compositor; }
    // Emits compositorChanged so the controller reacts as it would to a real compositor arriving
    // or leaving.
    void setCompositor(bool present)
    {
        m_compositor = present;
        emit compositorChanged(present);
    }

private:
    QWidget *m_window;
    BackendLog &m_log;
    bool m_compositor;
};

/** The 14-inch notched screen: 1512 × 982 points, top panel 38, notch band 32, strips around
 *  a 188-point housing. */
IslandScreen notchedScreen()
{
    // The centre is at x 756, which is 1512 / 2. The left strip ends at 662 and the right one
    // starts at 850, leaving the 188-point housing between them.
    IslandScreen s;
    s.description.name = QStringLiteral("Built-in Retina Display");
    s.description.outputName = QStringLiteral("eDP-1");
    s.description.builtIn = true;
    s.description.primary = true;
    s.description.geometry = QRect(0, 0, 1512, 982);
    s.description.availableGeometry = QRect(0, 38, 1512, 944);
    s.frame = QRectF(0, 0, 1512, 982);
    s.visibleFrame = QRectF(0, 38, 1512, 944);
    s.topSafeAreaInset = 32;
    s.auxiliaryTopLeftArea = QRectF(0, 0, 662, 38);
    s.auxiliaryTopRightArea = QRectF(850, 0, 662, 38);
    return s;
}

/** An ordinary screen without a notch whose top panel is `band` points high. */
IslandScreen plainScreen(int width = 1440, int height = 900, int band = 27)
{
    // No safe-area inset and no auxiliary areas, so the controller takes its no-notch placement.
    IslandScreen s;
    s.description.name = QStringLiteral("DP-1");
    s.description.outputName = QStringLiteral("DP-1");
    s.description.primary = true;
    s.description.builtIn = true;
    s.description.geometry = QRect(0, 0, width, height);
    s.description.availableGeometry = QRect(0, band, width, height - band);
    s.frame = QRectF(0, 0, width, height);
    s.visibleFrame = QRectF(0, band, width, height - band);
    return s;
}

class IslandControllerTest : public testing::Test
{
protected:
    // Tests that need no compositor or different view services call makeController again after
    // SetUp.
    void SetUp() override { makeController(); }

    void makeController(bool compositor = true)
    {
        // The old controller and its backend are gone before the new factory repoints fake.
        controller.reset();
        DynamicIslandController::Collaborators c;
        c.screens = [this] { return screens; };
        // The compositor flag is captured by value. fake always points at the newest backend,
        // which the controller owns.
        c.backendFactory = [this, compositor](QWidget &window) {
            auto backend = std::make_unique<FakeBackend>(window, log, compositor);
            fake = backend.get();
            return backend;
        };
        c.pointer = [] { return std::optional<QPointF>(); };
        c.followQtScreens = false;
        c.viewServices = viewServices;
        controller = std::make_unique<DynamicIslandController>(configuration, state, policy,
                                                               scheduler, std::move(c));
    }

    /** Changes the applied settings (live apply is on) and lets the controller follow. */
    void edit(const std::function<void(DynamicIslandSettingsSnapshot &)> &change)
    {
        // Read-modify-write of the whole draft snapshot. With live apply on, the applied settings
        // follow, and the single processEvents lets the controller react.
        DynamicIslandSettingsSnapshot s = configuration.draftSnapshot();
        change(s);
        configuration.setDraftSnapshot(s);
        QCoreApplication::processEvents();
    }

    void enableWith(const std::function<void(DynamicIslandSettingsSnapshot &)> &change = {})
    {
        // Enabling and the other changes go in one edit, so the island starts with those settings
        // already in place.
        edit([&](DynamicIslandSettingsSnapshot &s) {
            s.dynamicIslandEnabled = true;
            if (change)
                change(s);
        });
    }

    IslandPassThroughHostingView *hosting() const { return controller->hostingView(); }

    /** A press and release at window-local points. */
    void click(QPointF press, QPointF release)
    {
        // Press and release may be at different points; the drag test depends on this.
        QTest::mousePress(hosting(), Qt::LeftButton, {}, press.toPoint());
        QTest::mouseRelease(hosting(), Qt::LeftButton, {}, release.toPoint());
    }

    void finishAnimation()
    {
        // hosting() can be null once the island is stopped.
        if (hosting())
            hosting()->hostView()->finishAnimation();
    }

    std::unique_ptr<PreferencesStore> store = PreferencesStore::inMemory();
    DynamicIslandConfiguration configuration{*store};
    test::ManualScheduler scheduler;
    // The policy reads the applied snapshot through this callback rather than from a copy taken
    // here.
    IslandAnimationPolicy policy{[this] { return configuration.appliedSnapshot(); }};
    IslandStateManager state{scheduler, policy, [] { return 4.0; }};
    // The controller asks through c.screens, so a test can replace this list and then call
    // handleScreenParametersChanged.
    QList<IslandScreen> screens{notchedScreen()};
    BackendLog log;
    FakeBackend *fake = nullptr;
    // Empty unless a test sets it before calling makeController.
    std::function<DynamicIslandViewServices()> viewServices;
    std::unique_ptr<DynamicIslandController> controller;
};

bool regionContains(const QList<QRect> &region, QPoint point)
{
    // True when any rectangle holds the point; an empty region holds nothing.
    for (const QRect &r : region)
        if (r.contains(point))
            return true;
    return false;
}

} // namespace

TEST_F(IslandControllerTest, IdlePillOnANotchHangsFiveAboveTheTopAndTakesClicksWithinItsMargin)
{
    test::LogCapture logs("norv.island");
    enableWith();
    ASSERT_TRUE(controller->isRunning());
    EXPECT_EQ(log.shows, 1);
    ASSERT_FALSE(log.frames.isEmpty());
    // Canvas 332 × 56 centred at 756; lift 1 + 4 puts its top 5 points above the screen.
    EXPECT_EQ(log.frames.last(), QRect(590, -5, 332, 56));
    EXPECT_TRUE(
        logs.lines().contains(QStringLiteral("Dynamic Island shown on Built-in Retina Display")));

    // The pill (292 wide) spans x 20..312 of the canvas, its top 2 points down; margin 10.
    const QList<QRect> input = log.inputRegions.last();
    // The pill spans x 20..312. With the 10-point margin, input covers x 10..322: 18 and 321 are
    // inside, while 0 and 331 are outside.
    EXPECT_TRUE(regionContains(input, QPoint(18, 19))) << "2 points beside the pill";
    EXPECT_FALSE(regionContains(input, QPoint(0, 19))) << "20 points beside the pill";
    EXPECT_TRUE(regionContains(input, QPoint(322 - 1, 19)));
    EXPECT_FALSE(regionContains(input, QPoint(332 - 1, 19)));

    // A click beside the pill expands; one 20 points away is not the island's.
    click({0, 19}, {0, 19});
    EXPECT_EQ(state.phase(), IslandInteractionPhase::idle);
    click({18, 19}, {18, 19});
    EXPECT_EQ(state.phase(), IslandInteractionPhase::expanded);
}

TEST_F(IslandControllerTest, ATransitionResizesTheWindowTwiceOnly)
{
    enableWith();
    const QRect idle = log.frames.last();
    const qsizetype before = log.frames.size();
    // x 166 is the middle of the 332-wide canvas, well inside the pill.
    click({166, 19}, {166, 19});
    ASSERT_TRUE(hosting()->hostView()->isAnimating());
    // The window grows once when the animation starts, to the union of the idle and expanded
    // frames, so nothing is clipped mid-animation.
    ASSERT_EQ(log.frames.size(), before + 1);
    const QRect united = log.frames.last();
    finishAnimation();
    // It shrinks once more to the expanded frame when the animation ends.
    ASSERT_EQ(log.frames.size(), before + 2);
    const QRect expanded = log.frames.last();
    EXPECT_EQ(united, idle.united(expanded));
    // Expanded: 620 + 40 wide, 27.36 + 32 + 292 + 54 + 20 high, 1 point above the top edge.
    EXPECT_EQ(expanded, QRect(426, -1, 660, 426));
    // Mode changes again and again never walk the panel upwards.
    controller->toggleExpanded();
    // Collapse then expand: the frame must equal the first expanded one. The third toggle must
    // restore the idle frame exactly.
    finishAnimation();
    controller->toggleExpanded();
    finishAnimation();
    EXPECT_EQ(log.frames.last(), expanded);
    controller->toggleExpanded();
    finishAnimation();
    EXPECT_EQ(log.frames.last(), idle);
}

TEST_F(IslandControllerTest, ADragOfSixPointsIsNotAClick)
{
    struct Case
    {
        int travel;
        bool expands;
    };
    // Travel of 0 and 5 points still counts as a tap; 6 points and more count as a drag.
    for (const Case c : {Case{0, true}, Case{5, true}, Case{6, false}, Case{40, false}}) {
        SCOPED_TRACE(c.travel);
        // Each case gets a fresh phase and controller. Stopping first means enableWith starts the
        // island anew.
        state.reset();
        makeController();
        controller->stop();
        enableWith();
        ASSERT_TRUE(controller->isRunning());
        click({100, 19}, {100.0 + c.travel, 19});
        EXPECT_EQ(state.phase() == IslandInteractionPhase::expanded, c.expands);
    }
}

TEST_F(IslandControllerTest, AutoCollapseAfterTheLastTapOrHoverAndNeverAtZero)
{
    enableWith([](DynamicIslandSettingsSnapshot &s) {
        s.autoCollapseSeconds = 5;
        // An animation of 0 makes expanding and collapsing immediate, so no finishAnimation is
        // needed.
        s.animationDuration = 0;
    });
    click({166, 19}, {166, 19});
    ASSERT_TRUE(controller->isExpanded());
    scheduler.advance(3s);
    // A hover event re-arms the timer.
    hosting()->reconcilePointer(hosting()->interactiveRect().center());
    scheduler.advance(4900ms);
    EXPECT_TRUE(controller->isExpanded());
    scheduler.advance(200ms);
    EXPECT_FALSE(controller->isExpanded());
    // Collapsing returns the window to the idle canvas.
    EXPECT_EQ(log.frames.last(), QRect(590, -5, 332, 56));

    // Zero disables auto-collapse: an hour later the island is still expanded and nothing is
    // pending.
    edit([](DynamicIslandSettingsSnapshot &s) { s.autoCollapseSeconds = 0; });
    controller->toggleExpanded();
    scheduler.advance(3600s);
    EXPECT_TRUE(controller->isExpanded());
    EXPECT_FALSE(controller->hasPendingCollapse());
}

TEST_F(IslandControllerTest, TurningTheIslandOffClosesItAndResetsThePhase)
{
    enableWith();
    QSignalSpy stopped(controller.get(), &DynamicIslandController::stopped);
    // Expanded, with a notification queued, before turning the island off. This shows that turning
    // it off clears the phase, the queue, the override and the panel layout.
    controller->toggleExpanded();
    state.enqueueNotification(IslandPresentationMode::headphones, 2);
    edit([](DynamicIslandSettingsSnapshot &s) { s.dynamicIslandEnabled = false; });
    EXPECT_FALSE(controller->isRunning());
    EXPECT_FALSE(log.visible);
    EXPECT_EQ(stopped.count(), 1);
    EXPECT_EQ(state.phase(), IslandInteractionPhase::idle);
    EXPECT_TRUE(state.notificationQueue().isEmpty());
    EXPECT_FALSE(state.presentationOverride());
    EXPECT_FALSE(controller->panelState().layout());
    // Calls on a stopped island do nothing.
    controller->toggleExpanded();
    EXPECT_EQ(state.phase(), IslandInteractionPhase::idle);
}

TEST_F(IslandControllerTest, HoverWithHoverExpandsOffChangesNothingButAClickStillExpands)
{
    enableWith([](DynamicIslandSettingsSnapshot &s) { s.hoverExpands = false; });
    const qsizetype frames = log.frames.size();
    // With hoverExpands off, neither the phase nor the frame changes, even after 2 s.
    hosting()->reconcilePointer(hosting()->interactiveRect().center());
    scheduler.advance(2s);
    EXPECT_EQ(state.phase(), IslandInteractionPhase::idle);
    EXPECT_EQ(log.frames.size(), frames);

    edit([](DynamicIslandSettingsSnapshot &s) { s.hoverExpands = true; });
    // The pointer leaves and comes back, so the hover is a fresh entry made after the setting
    // changed.
    hosting()->reconcilePointer(std::nullopt);
    hosting()->reconcilePointer(hosting()->interactiveRect().center());
    scheduler.advance(100ms);
    EXPECT_EQ(state.phase(), IslandInteractionPhase::idle) << "still within the 0.18 s delay";
    scheduler.advance(100ms);
    EXPECT_EQ(state.phase(), IslandInteractionPhase::hover);

    // Restarting with hover expansion off shows that a click expands regardless of that setting.
    controller->stop();
    enableWith([](DynamicIslandSettingsSnapshot &s) { s.hoverExpands = false; });
    click({166, 19}, {166, 19});
    EXPECT_EQ(state.phase(), IslandInteractionPhase::expanded);
}

TEST_F(IslandControllerTest, NoScreenAtStartWaitsQuietlyForTheNextScreenChange)
{
    screens.clear();
    test::LogCapture logs("norv.island");
    enableWith();
    // Neither enabling nor an explicit start brings the island up without a screen.
    controller->startIfEnabled();
    EXPECT_FALSE(controller->isRunning());
    EXPECT_TRUE(log.frames.isEmpty());
    for (const QString &line : logs.lines())
        EXPECT_FALSE(line.startsWith(QStringLiteral("Dynamic Island shown")));

    screens = {notchedScreen()};
    controller->handleScreenParametersChanged();
    EXPECT_TRUE(controller->isRunning());
    EXPECT_TRUE(
        logs.lines().contains(QStringLiteral("Dynamic Island shown on Built-in Retina Display")));

    // A screen lost while running leaves the island where it is.
    screens.clear();
    const qsizetype frames = log.frames.size();
    controller->handleScreenParametersChanged();
    EXPECT_TRUE(controller->isRunning());
    EXPECT_EQ(log.frames.size(), frames);
}

TEST_F(IslandControllerTest, WithoutANotchThePanelHangsFromTheTopAnchor)
{
    struct Case
    {
        int band;
        double offset;
    };
    // Traced: band 27 with offset 0 gives an anchor of 31.05 and top 30; offset 10 gives 21.05 and
    // top 20; offset −6 gives 37.05 and top 36. Band 10 uses 22 for the fraction, giving 13.3 and
    // top 12.
    for (const Case c : {Case{27, 0}, Case{27, 10}, Case{27, -6}, Case{10, 0}}) {
        SCOPED_TRACE(testing::Message() << c.band << " " << c.offset);
        screens = {plainScreen(1440, 900, c.band)};
        controller->stop();
        enableWith([&](DynamicIslandSettingsSnapshot &s) { s.verticalOffset = c.offset; });
        ASSERT_TRUE(controller->isRunning());
        // topAnchorY = visible top + 0.15 × band (at least 22) − offset; the panel's top sits
        // 1 point above it.
        const double band = std::max(22, c.band);
        const double anchor = c.band + 0.15 * band - c.offset;
        EXPECT_EQ(log.frames.last().top(), int(std::floor(anchor - 1)));
        EXPECT_EQ(log.frames.last().size(), QSize(280, 56));
        // Centred on the 1440-point screen: 720 − 280 / 2.
        EXPECT_EQ(log.frames.last().left(), 720 - 140);
    }
}

TEST_F(IslandControllerTest, NarrowScreensNeverGiveTheWindowSystemALengthBelowOne)
{
    for (int width : {200, 20}) {
        SCOPED_TRACE(width);
        IslandScreen narrow = notchedScreen();
        narrow.description.geometry = QRect(0, 0, width, 982);
        narrow.description.availableGeometry = QRect(0, 38, width, 944);
        narrow.frame.setWidth(width);
        narrow.visibleFrame.setWidth(width);
        // Without the auxiliary strips the screen has no notch geometry. With no compositor,
        // bounding regions are sent as well, so they are checked too.
        narrow.auxiliaryTopLeftArea.reset();
        narrow.auxiliaryTopRightArea.reset();
        screens = {narrow};
        // Clears the records from the previous width.
        log = {};
        makeController(false);
        controller->stop();
        enableWith();
        ASSERT_TRUE(controller->isRunning());
        // Expanding, collapsing and a notification cover the window's main sizes. Every frame and
        // region rectangle must be at least 1 × 1 and must not start at a negative point.
        controller->setExpanded(true, false);
        controller->setExpanded(false, false);
        state.enqueueNotification(IslandPresentationMode::music, 1);
        ASSERT_FALSE(log.frames.isEmpty());
        ASSERT_FALSE(log.inputRegions.isEmpty());
        ASSERT_FALSE(log.boundingRegions.isEmpty());
        for (const QRect &frame : std::as_const(log.frames))
            EXPECT_TRUE(frame.width() >= 1 && frame.height() >= 1) << frame.width();
        for (const auto &regions : {log.inputRegions, log.boundingRegions})
            for (const QList<QRect> &region : regions)
                for (const QRect &r : region)
                    EXPECT_TRUE(r.width() >= 1 && r.height() >= 1 && r.x() >= 0 && r.y() >= 0)
                        << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
    }
}

TEST_F(IslandControllerTest, OneLiveEditIsFollowedOncePerTurnWithTheLastValues)
{
    // A nonzero duration means that an animated change would show up as isAnimating.
    enableWith([](DynamicIslandSettingsSnapshot &s) { s.animationDuration = 0.32; });
    const qsizetype frames = log.frames.size();
    // Three slider steps in one turn: each posts appliedDidChange and draftDidChange.
    for (double width : {300.0, 320.0, 340.0})
        configuration.setIslandCompactWidth(width);
    // setIslandCompactWidth notifies through posted events, so three quick changes are coalesced
    // into the next turn.
    EXPECT_EQ(log.frames.size(), frames) << "nothing happens before the loop turns";
    QCoreApplication::processEvents();
    ASSERT_EQ(log.frames.size(), frames + 1);
    EXPECT_FALSE(hosting()->hostView()->isAnimating());
    // The pill is 340 wide: a 380-point canvas.
    EXPECT_EQ(log.frames.last(), QRect(756 - 190, -5, 380, 56));
}

TEST_F(IslandControllerTest, WithoutACompositorTheWindowIsCutToTheChrome)
{
    makeController(false);
    enableWith([](DynamicIslandSettingsSnapshot &s) { s.animationDuration = 0; });
    ASSERT_FALSE(log.boundingRegions.isEmpty());
    // Without a compositor, the bounding region cuts the window to the capsule.
    const QList<QRect> shape = log.boundingRegions.last();
    // The capsule covers its centre but not the canvas corners or the pill's rounded ends.
    EXPECT_TRUE(regionContains(shape, QPoint(166, 18)));
    // The canvas corner, the point (21, 1) just inside the pill's rounded left end, and the point
    // below the pill at y 40 all lie outside the shape.
    EXPECT_FALSE(regionContains(shape, QPoint(0, 0)));
    EXPECT_FALSE(regionContains(shape, QPoint(21, 1)));
    EXPECT_FALSE(regionContains(shape, QPoint(166, 40)));

    // With a compositor the controller sends an empty bounding region. Losing the compositor again
    // restores the same shape.
    fake->setCompositor(true);
    EXPECT_TRUE(log.boundingRegions.last().isEmpty()) << "a compositor lifts the cut";
    fake->setCompositor(false);
    EXPECT_EQ(log.boundingRegions.last(), shape);
}

TEST_F(IslandControllerTest, GlassAsksForBlurBehindTheChromeShapeOnly)
{
    IslandNookStore nookStore(*store, scheduler);
    test::ManualClock wall;
    // The island view needs a nook store and a clock to show the nook when it is expanded.
    viewServices = [&] {
        DynamicIslandViewServices s;
        s.nookStore = &nookStore;
        s.wallClock = &wall;
        s.locale = QLocale(QStringLiteral("en_US"));
        return s;
    };
    makeController(true);
    enableWith([](DynamicIslandSettingsSnapshot &s) {
        s.clickExpands = true;
        s.liquidGlassEnabled = true;
    });
    // Blur is requested with a compositor present too, and only over the capsule's shape.
    ASSERT_FALSE(log.blurRegions.isEmpty());
    const QList<QRect> pill = log.blurRegions.last();
    // The capsule's shape, with a compositor too: not the canvas corners or the rounded ends.
    EXPECT_TRUE(regionContains(pill, QPoint(166, 18)));
    EXPECT_FALSE(regionContains(pill, QPoint(0, 0)));
    EXPECT_FALSE(regionContains(pill, QPoint(21, 1)));

    // The nook's card and dock are blurred, the gap between them is not.
    DynamicIslandView *view = controller->islandView();
    ASSERT_NE(view, nullptr);
    click({166, 19}, {166, 19});
    finishAnimation();
    ASSERT_EQ(view->presentationMode(), IslandPresentationMode::expanded);
    const QList<QRect> nook = log.blurRegions.last();
    const QRectF card = view->cardRect();
    const QRectF dock = view->dockRect();
    ASSERT_FALSE(dock.isEmpty());
    EXPECT_TRUE(regionContains(nook, card.center().toPoint()));
    EXPECT_TRUE(regionContains(nook, dock.center().toPoint()));
    // 6 points below the card is the gap above the dock.
    EXPECT_FALSE(regionContains(nook, QPointF(card.center().x(), card.bottom() + 6).toPoint()));

    const qsizetype requests = log.blurRegions.size();
    edit([](DynamicIslandSettingsSnapshot &s) { s.liquidGlassEnabled = false; });
    finishAnimation();
    ASSERT_GT(log.blurRegions.size(), requests);
    // Turning glass off sends an empty blur request rather than sending nothing.
    EXPECT_TRUE(log.blurRegions.last().isEmpty()) << "without glass the request is removed";
}

TEST_F(IslandControllerTest, WakeFromLogindOnAPrivateBusReplacesTheIsland)
{
    // The test needs its own bus, so it is skipped where no dbus-daemon is installed.
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
        GTEST_SKIP() << "no dbus-daemon";
    QProcess daemon;
    daemon.start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--session"), QStringLiteral("--nofork"),
                  QStringLiteral("--print-address=1")});
    // --print-address=1 writes the bus address as the daemon's first output line.
    ASSERT_TRUE(daemon.waitForReadyRead(5000));
    const QString address = QString::fromLatin1(daemon.readLine()).trimmed();
    {
        QDBusConnection norvBus =
            QDBusConnection::connectToBus(address, QStringLiteral("island-norv"));
        QDBusConnection logindBus =
            QDBusConnection::connectToBus(address, QStringLiteral("island-logind"));
        ASSERT_TRUE(logindBus.registerService(QStringLiteral("org.freedesktop.login1")));
        LogindSleepWatcher watcher(norvBus);
        ASSERT_TRUE(watcher.isListening());
        QObject::connect(&watcher, &LogindSleepWatcher::wokeFromSleep, controller.get(),
                         &DynamicIslandController::handleWake);
        enableWith();
        QSignalSpy woke(controller.get(), &DynamicIslandController::wokeFromSleep);

        // While asleep the machine got a wider external screen as primary.
        screens = {plainScreen(1920, 1080, 30)};
        const auto send = [&](bool starting) {
            QDBusMessage signal =
                QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                           QStringLiteral("org.freedesktop.login1.Manager"),
                                           QStringLiteral("PrepareForSleep"));
            signal << starting;
            logindBus.send(signal);
        };
        // Going to sleep (true) and then waking (false). Only the second signal should count as a
        // wake.
        send(true);
        send(false);
        ASSERT_TRUE(test::processEventsUntil([&] { return woke.count() == 1; }));
        // Centred on the new 1920-point screen: 960 − 280 / 2.
        EXPECT_EQ(log.frames.last().left(), 960 - 140);
        QCoreApplication::processEvents();
        EXPECT_EQ(woke.count(), 1) << "going to sleep is not a wake";
    }
    // Done after the scope ends, so the connection objects are already destroyed.
    QDBusConnection::disconnectFromBus(QStringLiteral("island-norv"));
    QDBusConnection::disconnectFromBus(QStringLiteral("island-logind"));
    daemon.terminate();
    daemon.waitForFinished(3000);
}

TEST_F(IslandControllerTest, ReduceMotionAndShortAnimationsPlaceTheWindowAtOnce)
{
    test::FakeReduceMotionSource reduceMotion;
    policy.setReduceMotionSource(&reduceMotion);
    enableWith();
    struct Case
    {
        std::optional<bool> reduce;
        double animation;
        bool animates;
    };
    // Reduce motion turns the animation off. A 0.02 s duration is too short to animate. With no
    // reduce-motion value and 0.32 s, the change animates.
    for (const Case c :
         {Case{true, 0.32, false}, Case{false, 0.02, false}, Case{std::nullopt, 0.32, true}}) {
        SCOPED_TRACE(c.animation);
        reduceMotion.set(c.reduce);
        edit([&](DynamicIslandSettingsSnapshot &s) { s.animationDuration = c.animation; });
        const qsizetype frames = log.frames.size();
        controller->toggleExpanded();
        EXPECT_EQ(hosting()->hostView()->isAnimating(), c.animates);
        finishAnimation();
        // An animated change sends two frames (the union, then the final frame); an immediate
        // change sends one.
        EXPECT_EQ(log.frames.size(), frames + (c.animates ? 2 : 1));
        // Collapses without animation so the next case starts from idle.
        controller->setExpanded(false, false);
    }
    // Detaches the fake before it goes out of scope, because the policy outlives it.
    policy.setReduceMotionSource(nullptr);
}

TEST_F(IslandControllerTest, TheWindowHostsTheIslandViewOnTheGivenServicesAndItsNookTakesClicks)
{
    IslandNookStore nook(*store, scheduler);
    test::ManualClock wall;
    int asked = 0;
    viewServices = [&] {
        ++asked;
        DynamicIslandViewServices s;
        s.nookStore = &nook;
        s.wallClock = &wall;
        s.interactive = false; // The window makes it interactive whatever it is given.
        s.locale = QLocale(QStringLiteral("en_US"));
        return s;
    };
    makeController(false);
    enableWith([](DynamicIslandSettingsSnapshot &s) { s.clickExpands = true; });
    DynamicIslandView *view = controller->islandView();
    ASSERT_NE(view, nullptr);
    // Exactly one view is built, and it uses the services given here.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(hosting()->hostView(), view);
    // The window sets interactive and sizedByHost on the services whatever the callback returned.
    EXPECT_TRUE(view->services().interactive);
    EXPECT_TRUE(view->services().sizedByHost);
    EXPECT_EQ(view->modeContent().kind, IslandModeContent::Kind::compactPill);

    // A click on the pill still reaches the window's own tap handling.
    click({166, 19}, {166, 19});
    finishAnimation();
    EXPECT_EQ(view->presentationMode(), IslandPresentationMode::expanded);
    ASSERT_NE(view->dockView(), nullptr);
    EXPECT_TRUE(view->dockView()->isVisible());
    // The card leaves room for the dock (42) and its gap (12) below it.
    EXPECT_DOUBLE_EQ(view->chromeRect().width(), 620);
    // 54 is the dock's 42 plus the 12-point gap.
    EXPECT_DOUBLE_EQ(view->cardRect().height(), view->chromeRect().height() - 54);
    EXPECT_GT(view->cardRect().height(), 292);

    // Without a compositor the window is cut to the card and the dock, not the gap between.
    const QList<QRect> shape = log.boundingRegions.last();
    const QRectF card = view->cardRect();
    const QRectF dockRect = view->dockRect();
    ASSERT_FALSE(dockRect.isEmpty());
    EXPECT_TRUE(regionContains(shape, card.center().toPoint()));
    EXPECT_TRUE(regionContains(shape, dockRect.center().toPoint()));
    EXPECT_FALSE(regionContains(shape, QPointF(card.center().x(), card.bottom() + 6).toPoint()));
    // A point beside the dock, level with its centre and 2 points inside the card's left edge,
    // lies outside the shape: the dock is narrower than the card.
    EXPECT_FALSE(regionContains(shape, QPointF(card.left() + 2, dockRect.center().y()).toPoint()));

    IslandNookDockView *dock = view->dockView();
    // A click on the dock's focus item reaches the nook store, and the window has been raised at
    // least once.
    QTest::mouseClick(dock, Qt::LeftButton, {},
                      dock->itemRect(IslandNookSection::focus).center().toPoint());
    EXPECT_EQ(nook.selectedSection(), IslandNookSection::focus);
    EXPECT_GE(log.raises, 1);

    // A language switch re-words the open island and its nook at once, not at the next start.
    controller->setLocale(QLocale(QStringLiteral("ru_RU")));
    EXPECT_EQ(view->locale().language(), QLocale::Russian);
    EXPECT_EQ(dock->locale().language(), QLocale::Russian);

    // The view is released once the event loop has turned after the stop.
    controller->stop();
    QCoreApplication::processEvents();
    EXPECT_EQ(controller->islandView(), nullptr);
}
