#include "ui/island/nook/IslandNookMonitorPanel.h"
#include "ui/island/nook/SparklineView.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace norv;

namespace {

int paintedPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    return count;
}

QImage sparkline(const QList<double> &values)
{
    QImage image(60, 30, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    SparklineView::paint(painter, QRectF(5, 2, 50, 26), values, Qt::white);
    painter.end();
    return image;
}

DynamicIslandSettingsSnapshot allTiles()
{
    DynamicIslandSettingsSnapshot s;
    s.widgetShowsCPU = s.widgetShowsRAM = s.widgetShowsBattery = s.widgetShowsDisk = true;
    s.widgetShowsNetwork = s.widgetShowsTemperature = true;
    return s;
}

} // namespace

TEST(SparklineView, NoValuesDrawNothingOneValueAPoint)
{
    EXPECT_EQ(paintedPixels(sparkline({})), 0);
    const QImage point = sparkline({3});
    EXPECT_GT(paintedPixels(point), 0);
    EXPECT_LT(paintedPixels(point), 16); // a dot, not a line
    EXPECT_GT(qAlpha(point.pixel(5, 2)), 0);
    // Two values draw a line across the box.
    const QImage line = sparkline({0, 10});
    EXPECT_GT(qAlpha(line.pixel(30, 15)), 0);
    EXPECT_GT(paintedPixels(line), 40);
}

TEST(IslandNookMonitorPanel, ColumnsByBodyWidthAndTilesInOrder)
{
    IslandNookMonitorPanel panel;
    panel.setLocale(QLocale(QStringLiteral("en_US")));
    panel.setSettings(allTiles());
    MonitorDashboard dashboard;
    dashboard.power.levelPercent = 50;
    panel.setDashboard(dashboard);

    for (const auto &[width, columns] : {std::pair{359.0, 2}, std::pair{360.0, 3}}) {
        SCOPED_TRACE(width);
        IslandContentMetrics metrics;
        metrics.bodyWidth = width;
        panel.setContentMetrics(metrics);
        panel.resize(int(width), panel.sizeHint().height());
        EXPECT_EQ(panel.columnCount(), columns);
        const QList<QRectF> rects = panel.tileRects();
        ASSERT_EQ(rects.size(), 6);
        // The first row holds `columns` tiles; the next tile starts a new row.
        EXPECT_DOUBLE_EQ(rects[columns - 1].top(), rects[0].top());
        EXPECT_GT(rects[columns].top(), rects[0].bottom());
        for (const QRectF &r : rects)
            EXPECT_GE(r.height(), IslandNookMonitorPanel::kMinTileHeight);
        EXPECT_GE(panel.sizeHint().height(), int(rects.last().bottom()));
    }
    QStringList titles;
    for (const auto &tile : panel.tiles())
        titles << tile.title;
    EXPECT_EQ(titles, (QStringList{"CPU", "RAM", "Battery", "Disk", "Network", "Temperature"}));

    // The header follows the time and date switches; the grid moves up without it.
    EXPECT_TRUE(panel.showsHeader());
    const double withHeader = panel.tileRects().first().top();
    DynamicIslandSettingsSnapshot s = allTiles();
    s.widgetShowsTime = s.widgetShowsDate = false;
    panel.setSettings(s);
    EXPECT_FALSE(panel.showsHeader());
    EXPECT_LT(panel.tileRects().first().top(), withHeader);
}

TEST(IslandNookMonitorPanel, DrawsTilesAndSparklines)
{
    IslandNookMonitorPanel panel;
    panel.setSettings(allTiles());
    panel.setHistories({10, 50, 30}, {40, 40});
    panel.setClockTexts(QStringLiteral("09:05"), QStringLiteral("Dec 12, 2026"));
    IslandContentMetrics metrics;
    metrics.bodyWidth = 420;
    panel.setContentMetrics(metrics);
    panel.resize(420, panel.sizeHint().height());
    QImage image(panel.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    panel.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);

    const QRectF cpu = panel.tileRects().first();
    // The tile's translucent white fill shows inside it and not in the spacing beside it.
    const QPoint inside = cpu.toRect().center();
    EXPECT_GT(qAlpha(image.pixel(inside.x(), int(cpu.bottom()) - 4)), 0);
    EXPECT_EQ(qAlpha(image.pixel(int(cpu.right()) + 5, inside.y())), 0);
    // The CPU sparkline is drawn in green somewhere in its strip.
    bool green = false;
    for (int y = int(cpu.bottom()) - 40; y < int(cpu.bottom()) - 8; ++y)
        for (int x = int(cpu.left()) + 10; x < int(cpu.right()) - 10; ++x) {
            const QColor c = QColor::fromRgba(image.pixel(x, y));
            green = green || (c.green() > 120 && c.green() > c.red() + 40);
        }
    EXPECT_TRUE(green);
}
