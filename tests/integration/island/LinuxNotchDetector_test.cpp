/*
 * Checks the top safe-area inset, in points, that LinuxNotchDetector gives a screen, from a
 * fixture tree under the test data directory plus an optional override text. The two helpers build
 * that tree path and a ScreenDescription whose geometry is the panel's pixel size divided by its
 * device pixel ratio. The cases cover detection from the tree and the screen, the static size rule
 * panelInset on its own, the override, and how a detected inset becomes a NotchLayout through
 * IslandScreen.
 */
#include "platform/linux/island/LinuxNotchDetector.h"

#include "core/island/NotchLayout.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace norv;

namespace {

QString tree(const char *name)
{
    // A name with no matching fixture, such as "does-not-exist", still yields a path; the first
    // test expects an inset of 0 for it.
    return test::dataDir() + QStringLiteral("/island/") + QLatin1String(name);
}

// The builtIn flag changes only the connector name passed to describeScreen, so a notched tree
// given "HDMI-A-1" is expected to report 0.
ScreenDescription panel(int pixelWidth, int pixelHeight, qreal ratio, bool builtIn = true)
{
    // Qt geometry is in device-independent pixels; the top panel takes 38 of them.
    const int width = qRound(pixelWidth / ratio);
    // For example 3024 x 1964 pixels at ratio 2 gives 1512 x 982 points, and the available area is
    // then 1512 x 944 starting at y 38.
    const int height = qRound(pixelHeight / ratio);
    return describeScreen(builtIn ? QStringLiteral("eDP-1") : QStringLiteral("HDMI-A-1"), {}, true,
                          QRect(0, 0, width, height), QRect(0, 38, width, height - 38), ratio);
}

} // namespace

TEST(LinuxNotchDetector, NotchOnlyOnAMacBookShowingTheFullPanel)
{
    struct Case
    {
        const char *tree;
        ScreenDescription screen;
        double inset;
    };
    const Case cases[] = {
        // The driver shows the notch rows: 1964 − 1890 = 74 pixels, 37 points at ratio 2.
        {"macbook-pro-14-show-notch", panel(3024, 1964, 2), 37},
        {"macbook-pro-14-show-notch", panel(3024, 1964, 1), 74},
        {"macbook-pro-14-show-notch", panel(3024, 1890, 2), 0},
        {"macbook-pro-14-show-notch", panel(1920, 1080, 1), 0},
        // The same panel driven as an external monitor's output, or an external monitor.
        {"macbook-pro-14-show-notch", panel(3024, 1964, 2, false), 0},
        // Driver default: the notch rows are hidden and the screen is 16:10.
        {"macbook-pro-14-default", panel(3024, 1890, 2), 0},
        {"macbook-pro-14-default", panel(3024, 1964, 2), 0},
        {"macbook-pro-14-no-driver", panel(3024, 1964, 2), 0},
        // The driver's former name.
        {"macbook-air-m2-apple-dcp", panel(2560, 1664, 2), 32},
        {"mac-mini-m1", panel(3024, 1964, 2), 0},
        {"x86-laptop", panel(3024, 1964, 2), 0},
        {"x86-laptop", panel(1920, 1080, 1), 0},
        {"does-not-exist", panel(3024, 1964, 2), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.tree << " " << c.screen.geometry.width() << "x"
                     << c.screen.geometry.height() << "@" << c.screen.devicePixelRatio);
        // With no override the inset depends only on the tree and the screen.
        const LinuxNotchDetector detector(tree(c.tree), std::nullopt);
        EXPECT_DOUBLE_EQ(detector.topSafeAreaInset(c.screen), c.inset);
    }
}

TEST(LinuxNotchDetector, PanelRuleNeedsAtLeast32PixelsAbove16By10)
{
    struct Case
    {
        int width;
        int height;
        qreal ratio;
        double inset;
    };
    // Worked against a 16:10 height of width x 10 / 16: 2560 wide needs 1600, so 1632 leaves 32
    // and gives 32, while 1631 leaves 31 and gives 0. 3456 x 2234 leaves 74 pixels, 37 points at
    // ratio 2, and 1512 x 982 at ratio 1 leaves 37. Portrait 1080 x 1920 leaves 1920 − 675 = 1245.
    // At ratio 0 the expected 64 is the pixel excess 1664 − 1600, not divided.
    const Case cases[] = {
        {2560, 1632, 1, 32}, {2560, 1631, 1, 0},    {3456, 2234, 2, 37}, {2560, 1664, 2, 32},
        {1512, 982, 1, 37},  {1080, 1920, 1, 1245}, {0, 0, 1, 0},        {2560, 1664, 0, 64},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << "@" << c.ratio);
        ScreenDescription screen;
        screen.builtIn = true;
        // Ratio 0 skips the division, so the geometry stays in pixels instead of dividing by zero.
        screen.geometry = QRect(0, 0, c.ratio > 0 ? qRound(c.width / c.ratio) : c.width,
                                c.ratio > 0 ? qRound(c.height / c.ratio) : c.height);
        screen.devicePixelRatio = c.ratio;
        EXPECT_DOUBLE_EQ(LinuxNotchDetector::panelInset(screen), c.inset);
    }
}

TEST(LinuxNotchDetector, OverrideForcesOrClearsTheNotchAndBadValuesAreIgnored)
{
    struct Case
    {
        const char *tree;
        const char *value;
        ScreenDescription screen;
        double inset;
    };
    // "32" forces an inset even on an external screen of a tree without a notch, and " 24.5 "
    // shows that spaces around a fractional number are accepted. "0" clears the detected 37, while
    // empty or non-numeric text is ignored and detection stands. "-5", "inf" and "nan", on a tree
    // that detects nothing, leave 0.
    const Case cases[] = {
        {"x86-laptop", "32", panel(1920, 1080, 1, false), 32},
        {"x86-laptop", " 24.5 ", panel(1920, 1080, 1), 24.5},
        {"macbook-pro-14-show-notch", "0", panel(3024, 1964, 2), 0},
        {"macbook-pro-14-show-notch", "", panel(3024, 1964, 2), 37},
        {"macbook-pro-14-show-notch", "abc", panel(3024, 1964, 2), 37},
        {"x86-laptop", "-5", panel(1920, 1080, 1), 0},
        {"x86-laptop", "inf", panel(1920, 1080, 1), 0},
        {"x86-laptop", "nan", panel(1920, 1080, 1), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.tree << " NORV_ISLAND_NOTCH='" << c.value << "'");
        const LinuxNotchDetector detector(tree(c.tree), QString::fromUtf8(c.value));
        EXPECT_DOUBLE_EQ(detector.topSafeAreaInset(c.screen), c.inset);
    }
}

TEST(LinuxNotchDetector, DetectedInsetGivesTheEstimatedNotchLayout)
{
    const LinuxNotchDetector detector(tree("macbook-pro-14-show-notch"), std::nullopt);
    const ScreenDescription laptop = panel(3024, 1964, 2);
    // fromDescriptions asks the callback for each screen's inset; here the detector answers it.
    const QList<IslandScreen> screens = IslandScreen::fromDescriptions(
        {laptop}, [&](const ScreenDescription &s) { return detector.topSafeAreaInset(s); });
    // The detected 37-point inset on a 1512-point-wide screen is expected to give a notch whose
    // band height equals the inset, with the island centred at 1512 / 2 = 756 and anchored at y 0.
    const NotchLayout layout =
        NotchLayout::detect(screens.first(), DynamicIslandSettingsSnapshot{});
    EXPECT_TRUE(layout.hasNotch);
    // No strips on Linux: the estimated 0.14 × 1512 = 211.68-point housing, centred.
    EXPECT_DOUBLE_EQ(layout.notchFrame.width(), 211.68);
    EXPECT_DOUBLE_EQ(layout.islandCenterX, 756);
    EXPECT_DOUBLE_EQ(layout.notchBandHeight, 37);
    EXPECT_DOUBLE_EQ(layout.topAnchorY, 0);
}
