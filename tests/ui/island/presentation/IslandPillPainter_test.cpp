/*
 * Paints IslandPillContent into a 240 by 32 black image and checks, by counting pixels, which
 * regions of the pill receive ink: the focus ring for a running timer, the cover and waveform for
 * media, and the two widget slots for metrics. Each test builds content from an IslandCompactInput
 * with a fixed English locale, paints it once through the draw helper, and tests colour predicates
 * over rectangles of the result.
 */
#include "ui/island/presentation/IslandPillPainter.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace norv;

namespace {

const QLocale kEnglish(QStringLiteral("en_US"));

QImage draw(const IslandPillContent &content, const IslandPillStyle &style)
{
    // Filling with black first means any pixel the painter leaves alone stays pure black, which
    // the media test relies on when it finds nothing but black in the middle.
    QImage image(240, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    IslandPillPainter::paint(painter, QRectF(0, 0, 240, 32), content, style);
    // Ending the painter before returning hands back an image with all drawing finished.
    painter.end();
    return image;
}

bool orange(const QColor &c)
{
    return c.red() > 200 && c.green() > 100 && c.green() < 190 && c.blue() < 60;
}

// Scans the rect inclusively because QRect's right and bottom are its last column and row, so an 8
// by 16 rect visits 128 pixels.
int count(const QImage &image, const QRect &area, const std::function<bool(QColor)> &test)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += test(image.pixelColor(x, y)) ? 1 : 0;
    return n;
}

} // namespace

TEST(IslandPillPainter, FocusRingFillsClockwiseFromTheTop)
{
    IslandCompactInput input;
    input.focusRunning = true;
    input.focusRemainingSeconds = 750;
    input.focusSessionTotalSeconds = 1500; // half done
    const IslandPillContent content = IslandPillContent::of(input, kEnglish);
    ASSERT_TRUE(content.capsule);
    const QImage image = draw(content, {});
    // The ring sits at the pill's left inset, 18 across around the middle row.
    const QRect right(12 + 10, 8, 8, 16);
    const QRect left(12, 8, 7, 16);
    EXPECT_GT(count(image, right, orange), 5);
    EXPECT_EQ(count(image, left, orange), 0);
}

TEST(IslandPillPainter, MediaDrawsTheCoverAndTheWaveform)
{
    IslandCompactInput input;
    input.title = QStringLiteral("Song");
    input.isPlaying = true;
    const IslandPillContent content = IslandPillContent::of(input, kEnglish);
    IslandPillStyle style;
    style.artwork = QImage(64, 64, QImage::Format_RGB32);
    style.artwork.fill(QColor(0, 200, 0));
    style.palette = IslandArtworkPalette::from(ColorComponents{0, 200 / 255.0, 0}, {0, 0, 1});
    const QImage image = draw(content, style);
    // The 24-point cover at the left, the waveform capsule at the right.
    EXPECT_EQ(image.pixelColor(8 + 12, 16), QColor(0, 200, 0));
    const auto greenish = [](QColor c) { return c.green() > 80 && c.red() < 60; };
    EXPECT_GT(count(image, QRect(240 - 12 - 30, 8, 30, 16), greenish), 20);
    // Nothing is drawn in the middle.
    EXPECT_EQ(count(image, QRect(100, 0, 40, 32), [](QColor c) { return c != Qt::black; }), 0);
}

TEST(IslandPillPainter, MetricsDrawEachWidgetInItsSlot)
{
    IslandCompactInput input;
    input.settings.widgetOrder = {QStringLiteral("time"), QStringLiteral("cpu")};
    input.timeString = QStringLiteral("09:05");
    const IslandPillContent content = IslandPillContent::of(input, kEnglish);
    ASSERT_EQ(content.widgets.size(), 2);
    const QImage image = draw(content, {});
    const auto lit = [](QColor c) { return c.lightness() > 60; };
    EXPECT_GT(count(image, QRect(12, 0, 108, 32), lit), 10);
    EXPECT_GT(count(image, QRect(120, 0, 108, 32), lit), 10);
}
