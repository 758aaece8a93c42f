#include "support/TestSupport.h"
#include "ui/island/presentation/IslandArtworkProcessor.h"
#include "ui/island/presentation/IslandSymbols.h"

#include <QFile>
#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace norv;

TEST(IslandArtworkProcessor, AverageOfTheSmoothlyReducedCover)
{
    // A solid cover of any size averages to its colour.
    QImage solid(300, 200, QImage::Format_RGB32);
    solid.fill(QColor(0x33, 0x66, 0x99));
    const auto average = IslandArtworkProcessor::averageColor(solid);
    ASSERT_TRUE(average);
    EXPECT_NEAR(average->red, 0x33 / 255.0, 1e-9);
    EXPECT_NEAR(average->blue, 0x99 / 255.0, 1e-9);

    // Left half red, right half blue: smooth scaling keeps both halves in the 8 × 8 reduction.
    QImage halves(64, 64, QImage::Format_ARGB32);
    halves.fill(Qt::red);
    QPainter(&halves).fillRect(32, 0, 32, 64, Qt::blue);
    const auto mixed = IslandArtworkProcessor::averageColor(halves);
    ASSERT_TRUE(mixed);
    EXPECT_NEAR(mixed->red, 127 / 255.0, 1.0 / 255);
    EXPECT_NEAR(mixed->blue, 127 / 255.0, 1.0 / 255);

    // A clear cover with a small opaque speck: the speck is averaged away below alpha 21, so
    // there is no colour and the palette falls back to the accent.
    QImage clear(64, 64, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    clear.setPixelColor(10, 10, Qt::white);
    EXPECT_EQ(IslandArtworkProcessor::averageColor(clear), std::nullopt);
    EXPECT_EQ(IslandArtworkProcessor::averageColor(QImage()), std::nullopt);
}

TEST(IslandArtworkProcessor, ProcessesEachCoverOnceOffTheCallingThread)
{
    IslandArtworkProcessor processor;
    QSignalSpy changed(&processor, &IslandArtworkProcessor::artworkChanged);
    QImage cover(1200, 1200, QImage::Format_RGB32);
    cover.fill(QColor(250, 240, 10));

    processor.setArtwork(QVariant::fromValue(cover));
    EXPECT_TRUE(processor.isBusy());
    EXPECT_EQ(processor.averageColor(), std::nullopt); // nothing computed on the caller's path
    ASSERT_TRUE(test::processEventsUntil([&] { return changed.count() == 1; }));
    ASSERT_TRUE(processor.averageColor());
    EXPECT_LE(std::max(processor.thumbnail().width(), processor.thumbnail().height()),
              IslandArtworkProcessor::kThumbnailSide);
    const IslandArtworkPalette palette = processor.palette({0, 0, 1});
    EXPECT_DOUBLE_EQ(palette.wave.alpha, 0.75); // light yellow takes the dark wave

    // The same image again is not processed again.
    processor.setArtwork(QVariant::fromValue(cover));
    EXPECT_FALSE(processor.isBusy());

    // A newer cover set while one is processed wins.
    QImage dark(800, 800, QImage::Format_RGB32);
    dark.fill(QColor(10, 10, 40));
    QImage light(800, 800, QImage::Format_RGB32);
    light.fill(QColor(240, 240, 240));
    processor.setArtwork(QVariant::fromValue(dark));
    processor.setArtwork(QVariant::fromValue(light));
    ASSERT_TRUE(test::processEventsUntil([&] { return !processor.isBusy(); }));
    EXPECT_NEAR(processor.averageColor()->red, 240 / 255.0, 1e-9);

    // No cover: cleared, accent palette.
    processor.setArtwork(QVariant());
    EXPECT_EQ(processor.averageColor(), std::nullopt);
    EXPECT_TRUE(processor.thumbnail().isNull());
    EXPECT_DOUBLE_EQ(processor.palette({0, 0, 1}).secondary.alpha, 0.72);
}

TEST(IslandSymbols, EveryIconNameIsBundledAndDrawsInTheAskedColour)
{
    // Every name draws from an icon Norv bundles, in the colour asked for, with or without
    // an icon theme on the desktop, and has a text for a button without an icon.
    ASSERT_FALSE(IslandSymbols::iconNames().isEmpty());
    for (const QString &name : IslandSymbols::iconNames()) {
        EXPECT_TRUE(QFile::exists(QStringLiteral(":/norv/icons/%1.svg").arg(name)))
            << name.toStdString();
        EXPECT_FALSE(IslandSymbols::fallbackText(name).isEmpty()) << name.toStdString();
        const QImage drawn = IslandSymbols::icon(name, QColor(0, 200, 0), 18)
                                 .pixmap(18, 18)
                                 .toImage()
                                 .convertToFormat(QImage::Format_ARGB32);
        int inked = 0;
        int offColour = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
                const QColor pixel = drawn.pixelColor(x, y);
                if (pixel.alpha() <= 128)
                    continue;
                ++inked;
                if (pixel.red() > 2 || std::abs(pixel.green() - 200) > 2 || pixel.blue() > 2)
                    ++offColour;
            }
        EXPECT_GT(inked, 12) << name.toStdString(); // a visible shape, not a stray dot
        EXPECT_EQ(offColour, 0) << name.toStdString();
    }
}
