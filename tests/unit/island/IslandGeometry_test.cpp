/*
 * Checks the island geometry code on synthetic screens. NotchLayout::detect turns a screen and
 * applied settings into a notch frame, centre, anchor and sizes, and IslandLayoutMetrics derives
 * per-mode sizes from a layout or, through preview, straight from settings. IslandOverlayLayout
 * and IslandContentMetrics size the canvas and body from those metrics, and IslandPanelState
 * switches between metrics from a layout and metrics from a draft.
 */
#include "core/island/IslandContentMetrics.h"
#include "core/island/IslandLayoutMetrics.h"
#include "core/island/IslandOverlayLayout.h"
#include "core/island/IslandPanelState.h"
#include "core/island/NotchLayout.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace norv;
using Mode = IslandPresentationMode;

namespace {

// Absolute tolerance for values such as 59.36 that binary floating point cannot hold exactly.
constexpr double kTolerance = 1e-9;

void expectSize(const IslandSize &actual, const IslandSize &expected)
{
    EXPECT_NEAR(actual.width, expected.width, kTolerance);
    EXPECT_NEAR(actual.height, expected.height, kTolerance);
}

void expectRect(const QRectF &actual, const QRectF &expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), kTolerance);
    EXPECT_NEAR(actual.y(), expected.y(), kTolerance);
    EXPECT_NEAR(actual.width(), expected.width(), kTolerance);
    EXPECT_NEAR(actual.height(), expected.height(), kTolerance);
}

// Builds a screen in frame coordinates. Left and right are the auxiliary top strips on either side
// of a notch, absent when not given.
IslandScreen screen(QRectF frame, QRectF visible, double inset = 0, std::optional<QRectF> left = {},
                    std::optional<QRectF> right = {})
{
    IslandScreen s;
    s.description.name = QStringLiteral("synthetic");
    s.frame = frame;
    s.visibleFrame = visible;
    s.topSafeAreaInset = inset;
    s.auxiliaryTopLeftArea = left;
    s.auxiliaryTopRightArea = right;
    return s;
}

// A 14-inch notched laptop panel: 1512 x 982 points, a 38-point top band, a 32-point notch
// between strips ending at 662 and starting at 850.
IslandScreen notched(bool withStrips = true)
{
    return screen({0, 0, 1512, 982}, {0, 38, 1512, 944}, 32,
                  withStrips ? std::optional<QRectF>(QRectF(0, 0, 662, 32)) : std::nullopt,
                  withStrips ? std::optional<QRectF>(QRectF(850, 0, 662, 32)) : std::nullopt);
}

// One detection case: the screen, compact width and vertical offset are inputs, and the remaining
// fields are expected outputs of NotchLayout::detect.
struct LayoutCase
{
    const char *name;
    IslandScreen screen;
    double compactWidth = 250;
    double verticalOffset = 0;
    bool hasNotch;
    QRectF notchFrame;
    double centerX;
    IslandSize compactSize;
    double pillWidth;
    IslandSize expandedSize;
    double notchBand;
    double topAnchorY;
    double menuBand;
};

} // namespace

TEST(NotchLayout, DetectOverSyntheticScreens)
{
    // With strips, the notch spans from the left strip's end to the right strip's start, 662 to
    // 850, so 188 wide, and the pill is that plus 104, which gives 292. Without usable strips, the
    // width is estimated as 0.14 × 1512 = 211.68, centred on 756.
    const LayoutCase cases[] = {
        {"notch between strips",
         notched(),
         250,
         0,
         true,
         {662, 0, 188, 32},
         756,
         {188, 59.36},
         292,
         {620, 351.36},
         32,
         0,
         38},
        {"notch without strips: estimated width",
         notched(false),
         250,
         0,
         true,
         {756 - 105.84, 0, 211.68, 32},
         756,
         {211.68, 59.36},
         315.68,
         {620, 351.36},
         32,
         0,
         38},
        {"notched screen ignores the vertical offset",
         notched(),
         250,
         15,
         true,
         {662, 0, 188, 32},
         756,
         {188, 59.36},
         292,
         {620, 351.36},
         32,
         0,
         38},
        {"overlapping strips fall back to the estimate",
         screen({0, 0, 1512, 982}, {0, 38, 1512, 944}, 32, QRectF(0, 0, 800, 32),
                QRectF(760, 0, 752, 32)),
         250,
         0,
         true,
         {756 - 105.84, 0, 211.68, 32},
         756,
         {211.68, 59.36},
         315.68,
         {620, 351.36},
         32,
         0,
         38},
        {"empty strip falls back to the estimate",
         screen({0, 0, 1512, 982}, {0, 38, 1512, 944}, 32, QRectF(0, 0, 0, 0),
                QRectF(850, 0, 662, 32)),
         250,
         0,
         true,
         {756 - 105.84, 0, 211.68, 32},
         756,
         {211.68, 59.36},
         315.68,
         {620, 351.36},
         32,
         0,
         38},
        {"wide notched screen: estimate capped at 260, thin band gives A = 20",
         screen({0, 0, 3000, 1200}, {0, 10, 3000, 1190}, 40),
         300,
         0,
         true,
         {1370, 0, 260, 40},
         1500,
         {260, 60},
         364,
         {620, 352},
         40,
         0,
         22},
        {"no notch, band 24, offset 5, dock on the left",
         screen({0, 0, 1920, 1080}, {64, 24, 1856, 1056}),
         240,
         5,
         false,
         {},
         992,
         {240, 32},
         240,
         {620, 292},
         0,
         24 + 3.6 - 5,
         0},
        {"no notch, band 10 counts as 22",
         screen({0, 0, 1920, 1080}, {0, 10, 1920, 1070}),
         240,
         0,
         false,
         {},
         960,
         {240, 32},
         240,
         {620, 292},
         0,
         10 + 3.3,
         0},
        {"no notch, compact width at least 210",
         screen({0, 0, 1920, 1080}, {0, 24, 1920, 1056}),
         150,
         -4,
         false,
         {},
         960,
         {210, 32},
         210,
         {620, 292},
         0,
         24 + 3.6 + 4,
         0},
        {"narrow screen: expanded width follows the visible width",
         screen({0, 0, 500, 400}, {0, 24, 500, 376}),
         240,
         0,
         false,
         {},
         250,
         {240, 32},
         240,
         {476, 292},
         0,
         24 + 3.6,
         0},
        {"narrow notched screen: the pill may go below 268",
         screen({0, 0, 300, 400}, {0, 24, 300, 376}, 20),
         240,
         0,
         true,
         {60, 0, 180, 20},
         150,
         {180, 40},
         260,
         {276, 332},
         20,
         0,
         24},
    };
    // On a notch, the expanded height is the body height plus the compact height, 292 + 59.36 =
    // 351.36; without a notch it is just the body height. On narrow screens the expanded width
    // becomes the visible width less 24, so 500 − 24 = 476.
    for (const LayoutCase &c : cases) {
        SCOPED_TRACE(c.name);
        DynamicIslandSettingsSnapshot applied;
        applied.compactWidth = c.compactWidth;
        applied.verticalOffset = c.verticalOffset;
        // Without a notch, the anchor is the band height plus 15% of at least 22, minus the
        // offset: band 24 with offset 5 gives 24 + 3.6 − 5, and band 10 gives 10 + 3.3. The centre
        // is the visible frame's, 64 + 1856 / 2 = 992. On a notch the anchor is the frame top and
        // the offset is ignored.
        const NotchLayout layout = NotchLayout::detect(c.screen, applied);
        EXPECT_EQ(layout.hasNotch, c.hasNotch);
        expectRect(layout.notchFrame, c.notchFrame);
        EXPECT_NEAR(layout.islandCenterX, c.centerX, kTolerance);
        expectSize(layout.compactSize, c.compactSize);
        EXPECT_NEAR(layout.compactPillWidth, c.pillWidth, kTolerance);
        expectSize(layout.expandedSize, c.expandedSize);
        // The band height is the top safe-area inset: 32 for the laptop panel and 0 without a
        // notch.
        EXPECT_NEAR(layout.notchBandHeight, c.notchBand, kTolerance);
        EXPECT_NEAR(layout.expandedBodyHeight, applied.expandedHeight, kTolerance);
        EXPECT_NEAR(layout.topAnchorY, c.topAnchorY, kTolerance);
        // On a notch, the top panel height is the visible frame's top band, 38 here, raised to 22
        // when that band is only 10. Without a notch it is 0.
        EXPECT_NEAR(layout.topPanelHeight, c.menuBand, kTolerance);
        EXPECT_EQ(layout.screenFrame, c.screen.frame);
        EXPECT_EQ(layout.visibleFrame, c.screen.visibleFrame);

        // An explicit offset replaces the applied one, except on a notch.
        const NotchLayout moved = NotchLayout::detect(c.screen, applied, c.verticalOffset + 10);
        // A larger explicit offset lifts the anchor by 10 on flat screens and leaves it at the
        // frame top on a notch.
        EXPECT_NEAR(moved.topAnchorY, c.topAnchorY - (c.hasNotch ? 0 : 10), kTolerance);
    }
}

TEST(NotchLayout, ScreenChoiceAndQtCoordinates)
{
    // Qt: the primary 1920 x 1080 at the origin with a 27-pixel top panel, a notched laptop
    // panel to its right whose top is 200 pixels higher, with a 38-point band.
    ScreenDescription primary = describeScreen(QStringLiteral("DP-1"), QStringLiteral("DELL"), true,
                                               QRect(0, 0, 1920, 1080), QRect(0, 27, 1920, 1053));
    ScreenDescription laptop =
        describeScreen(QStringLiteral("eDP-1"), {}, false, QRect(1920, -200, 1512, 982),
                       QRect(1920, -162, 1512, 944), 2.0);
    const QList<IslandScreen> screens = IslandScreen::fromDescriptions(
        {primary, laptop}, [](const ScreenDescription &s) { return s.builtIn ? 32.0 : 0.0; });
    ASSERT_EQ(screens.size(), 2);
    EXPECT_EQ(screens[0].frame, QRectF(primary.geometry));
    EXPECT_EQ(screens[0].visibleFrame, QRectF(primary.availableGeometry));
    EXPECT_EQ(screens[1].frame, QRectF(laptop.geometry));
    EXPECT_EQ(screens[1].visibleFrame, QRectF(laptop.availableGeometry));

    DynamicIslandSettingsSnapshot applied;
    applied.displayMode = IslandDisplayMode::builtIn;
    // Built-in mode picks eDP-1. Its centre and anchor are global: 1920 + 756 across, and -200,
    // the panel's raised top.
    std::optional<NotchLayout> layout = NotchLayout::detect(screens, applied);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->screen.description.outputName, QStringLiteral("eDP-1"));
    EXPECT_TRUE(layout->hasNotch);
    EXPECT_NEAR(layout->islandCenterX, 1920 + 756, kTolerance);
    EXPECT_NEAR(layout->topAnchorY, -200, kTolerance);
    EXPECT_NEAR(layout->topPanelHeight, 38, kTolerance);

    applied.displayMode = IslandDisplayMode::mainDisplay;
    layout = NotchLayout::detect(screens, applied);
    ASSERT_TRUE(layout);
    EXPECT_FALSE(layout->hasNotch);
    // The primary gets no inset, so it has no notch and its anchor is 27 + 0.15 × 27 = 31.05.
    EXPECT_NEAR(layout->topAnchorY, 27 + 0.15 * 27, kTolerance);

    // An unknown id falls back to the built-in screen.
    applied.displayMode = IslandDisplayMode::specific;
    applied.displayID = 12345;
    layout = NotchLayout::detect(screens, applied);
    ASSERT_TRUE(layout);
    EXPECT_TRUE(layout->screen.description.builtIn);

    // An empty screen list gives no layout.
    EXPECT_FALSE(NotchLayout::detect(QList<IslandScreen>{}, applied));
}

TEST(IslandLayoutMetrics, SizesOfTheNotchedPillAndTheOtherModes)
{
    DynamicIslandSettingsSnapshot applied;
    applied.compactWidth = 250;
    const IslandLayoutMetrics metrics =
        IslandLayoutMetrics::fromLayout(NotchLayout::detect(notched(), applied));
    EXPECT_TRUE(metrics.integratesNotch);

    struct Case
    {
        Mode mode;
        IslandSize size;
        IslandSize canvas;
        IslandInteractiveFootprint footprint;
        IslandSize card;
    };
    // Hover, expanded and music use the docked size, 54 taller than the expanded one (351.36 + 54
    // = 405.36), and the other open modes keep the expanded size. Open canvases add 40 in width
    // and 20 in height.
    const IslandSize expanded{620, 351.36};
    const IslandSize docked{620, 405.36};
    // Idle shows the 292-wide pill at 36 high, on a 332 by 56 canvas. Its interactive part is 34
    // high and starts 2 down, and its card is the compact notch size, while every other mode uses
    // the expanded size.
    const Case cases[] = {
        {Mode::idle, {292, 36}, {332, 56}, {{292, 34}, 2}, {188, 59.36}},
        {Mode::hover, docked, {660, 425.36}, {docked, 0}, expanded},
        {Mode::expanded, docked, {660, 425.36}, {docked, 0}, expanded},
        {Mode::music, docked, {660, 425.36}, {docked, 0}, expanded},
        {Mode::notification, expanded, {660, 371.36}, {expanded, 0}, expanded},
        {Mode::headphones, expanded, {660, 371.36}, {expanded, 0}, expanded},
        {Mode::mic, expanded, {660, 371.36}, {expanded, 0}, expanded},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(toString(c.mode).toStdString());
        expectSize(metrics.size(c.mode), c.size);
        expectSize(IslandOverlayLayout::canvasSize(metrics, c.mode), c.canvas);
        const IslandInteractiveFootprint footprint = metrics.interactiveFootprint(c.mode);
        expectSize(footprint.size, c.footprint.size);
        EXPECT_NEAR(footprint.topInset, c.footprint.topInset, kTolerance);
        expectSize(metrics.cardSize(c.mode), c.card);
        expectSize(metrics.panelCardSize(c.mode), c.card);
    }
}

TEST(IslandLayoutMetrics, DerivedSizesWithAndWithoutNotch)
{
    struct Case
    {
        const char *name;
        IslandLayoutMetrics metrics;
        IslandSize idle;
        double pillTopInset;
        double hostHeight;
        double lift;
        double occlusion;
        double readableStrip;
        double bottomInset;
    };
    // With band 32 the floating pill sits 2 down, so the host is 34 + 2 = 36 high and the readable
    // strip is 59.36 − 32 = 27.36. Band 24 has no excess, band 50 lifts the window by at most 8,
    // and without a notch the bottom inset is 6 instead of 4.
    const Case cases[] = {
        {"band 32: tuck excess 2",
         {{188, 59.36}, 292, {620, 351.36}, true, 32, 292, 38},
         {292, 36},
         2,
         36,
         4,
         32,
         27.36,
         4},
        {"band 24: no tuck excess",
         {{188, 50}, 292, {620, 340}, true, 24, 292, 38},
         {292, 34},
         0,
         34,
         2,
         24,
         26,
         4},
        {"deep band: lift capped at 8",
         {{200, 60}, 300, {620, 360}, true, 50, 292, 38},
         {300, 54},
         20,
         54,
         8,
         50,
         18,
         4},
        {"wide notch: the compact width wins",
         {{320, 60}, 300, {620, 360}, true, 32, 292, 38},
         {320, 36},
         2,
         36,
         4,
         32,
         28,
         4},
        {"no notch",
         {{240, 32}, std::nullopt, {620, 292}, false, 0, std::nullopt, 0},
         {240, 32},
         0,
         32,
         0,
         0,
         32,
         6},
    };
    // Idle width is the larger of compact width and pill width, so 320 beats the 300 pill in the
    // wide-notch case. The occlusion reserve equals the band.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const IslandLayoutMetrics &m = c.metrics;
        expectSize(m.size(Mode::idle), c.idle);
        expectSize(m.compactFloatingPillSize(), {m.compactPillWidth, 34});
        EXPECT_NEAR(m.compactFloatingPillTopInset(), c.pillTopInset, kTolerance);
        EXPECT_NEAR(m.compactFloatingHostHeight(), c.hostHeight, kTolerance);
        EXPECT_NEAR(m.compactFloatingWindowLift(), c.lift, kTolerance);
        EXPECT_NEAR(m.occlusionReserveHeight(), c.occlusion, kTolerance);
        EXPECT_NEAR(m.compactReadableStripHeight(), c.readableStrip, kTolerance);
        EXPECT_NEAR(m.compactContentBottomInset(), c.bottomInset, kTolerance);
    }
    // Omitted pill width and body height take the compact width and expanded height.
    const IslandLayoutMetrics plain = cases[4].metrics;
    EXPECT_EQ(plain.compactPillWidth, 240);
    EXPECT_EQ(plain.expandedBodyHeight, 292);
}

TEST(IslandLayoutMetrics, MetricsFromSettings)
{
    struct Case
    {
        const char *name;
        double compactWidth;
        double compactHeight;
        double expandedWidth;
        double expandedHeight;
        IslandLayoutMetrics expected;
    };
    // Preview raises compact width to at least 180, caps expanded width at 920, and keeps the pill
    // at 268 or at the compact width if that is wider. It treats the compact height as the band
    // and adds it to the body: 292 + 32 = 324 and 200 + 40 = 240.
    const Case cases[] = {
        {"expanded width capped at 920, pill at least 268",
         200,
         32,
         1000,
         292,
         {{200, 32}, 268, {920, 324}, true, 32, 292, 0}},
        {"compact width at least 180",
         100,
         24,
         620,
         300,
         {{180, 24}, 268, {620, 324}, true, 24, 300, 0}},
        {"wide compact pill", 400, 40, 700, 200, {{400, 40}, 400, {700, 240}, true, 40, 200, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DynamicIslandSettingsSnapshot settings;
        settings.compactWidth = c.compactWidth;
        settings.compactHeight = c.compactHeight;
        settings.expandedWidth = c.expandedWidth;
        settings.expandedHeight = c.expandedHeight;
        EXPECT_EQ(IslandLayoutMetrics::preview(settings), c.expected);
    }
}

TEST(IslandOverlayLayout, CanvasStaysWithinItsBoundsOverASweepOfSettings)
{
    // Sweeps zeros and oversized values through every mode. The canvas must stay between 240 and
    // 920 wide, be at least 56 high, and never be shorter than the island it holds.
    for (double compactWidth : {0.0, 100.0, 250.0, 600.0, 1200.0}) {
        for (double expandedWidth : {0.0, 300.0, 620.0, 2000.0}) {
            for (double height : {0.0, 32.0, 300.0, 900.0}) {
                for (double band : {0.0, 24.0, 32.0, 80.0}) {
                    // A band of 0 means no notch, so notch integration is tied to a positive band.
                    const IslandLayoutMetrics metrics({compactWidth, height}, std::nullopt,
                                                      {expandedWidth, height}, band > 0, band,
                                                      std::nullopt, 0);
                    for (Mode mode : kAllIslandPresentationModes) {
                        const IslandSize canvas = IslandOverlayLayout::canvasSize(metrics, mode);
                        ASSERT_GE(canvas.width, 240);
                        ASSERT_LE(canvas.width, 920);
                        ASSERT_GE(canvas.height, 56);
                        ASSERT_GE(canvas.height, metrics.size(mode).height);
                    }
                }
            }
        }
    }
}

TEST(IslandContentMetrics, BodySizeForEachKindOfMode)
{
    struct Case
    {
        const char *name;
        double expandedHeight;
        Mode mode;
        IslandContentMetrics expected;
    };
    // With expanded width 620 and body 292, open modes get 620 − 32 = 588 wide and 292 − 18 = 274
    // high. Dock modes take 6 more off, giving 268, idle is 220 wide, and no height drops below
    // 120.
    const Case cases[] = {
        {"idle uses the compact width, at least 220", 292, Mode::idle, {220, 274}},
        {"dock modes lose 6 points of height", 292, Mode::hover, {588, 268}},
        {"music uses the dock", 292, Mode::music, {588, 268}},
        {"other modes keep the height", 292, Mode::notification, {588, 274}},
        {"low body: at least 120", 100, Mode::expanded, {588, 120}},
        {"low body without dock: at least 120", 100, Mode::mic, {588, 120}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const IslandLayoutMetrics metrics({240, 32}, std::nullopt, {620, 400}, false, 0,
                                          c.expandedHeight, 0);
        EXPECT_EQ(IslandContentMetrics::forMode(metrics, c.mode), c.expected);
    }
    // A default-built content metrics is 420 by 240.
    EXPECT_EQ(IslandContentMetrics{}, (IslandContentMetrics{420, 240}));
}

TEST(IslandPanelState, MetricsFollowTheLayoutOrTheDraftWithoutOne)
{
    DynamicIslandSettingsSnapshot draft;
    draft.compactWidth = 200;
    draft.expandedWidth = 1000;
    // The draft is read through this callback on each call, so later edits to draft take effect
    // without a new state.
    IslandPanelState state([&] { return draft; });
    QSignalSpy spy(&state, &IslandPanelState::layoutChanged);
    EXPECT_FALSE(state.layout());
    EXPECT_EQ(state.metrics(), IslandLayoutMetrics::preview(draft));

    DynamicIslandSettingsSnapshot applied;
    applied.compactWidth = 250;
    const NotchLayout layout = NotchLayout::detect(notched(), applied);
    state.setLayout(layout);
    // Setting an equal layout again emits no second layoutChanged.
    state.setLayout(layout);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(state.metrics(), IslandLayoutMetrics::fromLayout(layout));
    EXPECT_TRUE(state.metrics().integratesNotch);

    // Clearing the layout emits again and brings back metrics from the draft, which then reflect
    // the compact width edited to 300.
    state.setLayout(std::nullopt);
    EXPECT_EQ(spy.count(), 2);
    draft.compactWidth = 300;
    EXPECT_EQ(state.metrics().compactSize.width, 300);
}
