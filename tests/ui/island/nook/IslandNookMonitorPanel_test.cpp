#include "ui/common/charts/LineChart.h"
#include "ui/island/nook/IslandNookMonitorPanel.h"
#include "ui/island/presentation/IslandSymbols.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace norv;

namespace {

DynamicIslandSettingsSnapshot allTiles()
{
    DynamicIslandSettingsSnapshot s;
    s.widgetShowsCPU = s.widgetShowsRAM = s.widgetShowsBattery = s.widgetShowsDisk = true;
    s.widgetShowsNetwork = s.widgetShowsTemperature = true;
    return s;
}

} // namespace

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

TEST(IslandNookMonitorPanel, CardChartsSitUnderTheValueInTheIslandsColours)
{
    using Which = IslandNookMetricTile::Sparkline;
    IslandNookMonitorPanel panel;
    panel.setSettings(allTiles());
    panel.setHistories({10, 50, 30}, {40, 40});
    IslandChromeColors chrome;
    chrome.foreground = {0.9, 0.8, 0.7};
    panel.setChrome(chrome);
    IslandContentMetrics metrics;
    metrics.bodyWidth = 420;
    panel.setContentMetrics(metrics);
    panel.resize(420, panel.sizeHint().height());
    panel.show(); // the charts follow the panel's size once it is laid out on screen

    const QList<QRectF> rects = panel.tileRects();
    for (const auto &[which, tile] : {std::pair{Which::cpu, 0}, std::pair{Which::ram, 1}}) {
        SCOPED_TRACE(tile);
        const LineChart *chart = panel.chart(which);
        ASSERT_TRUE(chart);
        EXPECT_FALSE(chart->isHidden());
        EXPECT_EQ(chart->style(), LineChart::Style::compact);
        EXPECT_EQ(chart->color(), panel.sparklineColor(which));
        EXPECT_EQ(chart->height(), int(IslandNookMonitorPanel::kSparklineHeight));
        // Inside its card, below the title and the value.
        const QRectF card = rects[tile];
        EXPECT_TRUE(card.contains(QRectF(chart->geometry())));
        EXPECT_GT(chart->y(), card.top() + 40);
        // Readings on the island's own surface use its foreground, not the desktop theme's.
        EXPECT_EQ(chart->palette().color(QPalette::WindowText),
                  IslandSymbols::color(0.9, 0.8, 0.7));
    }
    EXPECT_EQ(panel.chart(Which::cpu)->values(), (QList<double>{10, 50, 30}));
    EXPECT_EQ(panel.chart(Which::ram)->values(), (QList<double>{40, 40}));

    // Without a CPU card its chart goes away; the RAM card takes the first place.
    DynamicIslandSettingsSnapshot s = allTiles();
    s.widgetShowsCPU = false;
    panel.setSettings(s);
    EXPECT_TRUE(panel.chart(Which::cpu)->isHidden());
    EXPECT_TRUE(panel.tileRects().first().contains(QRectF(panel.chart(Which::ram)->geometry())));
}
