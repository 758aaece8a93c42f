/*
 * Tests LineChart, a chart widget that draws one or more series of values against a vertical scale
 * and a time window. The static helpers linePoints, scaleTop and spanText are checked against
 * tables of cases. Live widgets are checked for their plot rectangle, their pixels when rendered,
 * their axis labels in two locales, and the reading shown under the pointer. The helpers below
 * print point lists, render without a background, count painted pixels and send synthetic mouse
 * moves.
 */
#include "ui/common/charts/LineChart.h"

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace norv;

namespace {

// Fixed locales, so the expected label text does not depend on the machine running the tests.
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);
const QLocale kRussian(QLocale::Russian, QLocale::Russia);
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Writes the points as "{(x, y), ...}" so that a failing case shows what it got.
QString describe(const QPolygonF &points)
{
    QStringList parts;
    for (const QPointF &p : points)
        parts << QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y());
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

/** The chart drawn on a transparent image, without any window background. */
QImage drawn(LineChart &chart)
{
    // The transparent fill and empty render flags mean no background and no children are painted,
    // so any pixel with alpha comes from the chart itself.
    QImage image(chart.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    chart.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

// A pixel counts even when anti-aliasing covers it only partly.
int paintedPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    return count;
}

void moveMouse(LineChart &chart, double x)
{
    // The event is sent directly, so the chart handles it before this returns, without an event
    // loop. Only x matters to the tests; y is the middle.
    const QPointF at(x, chart.height() / 2.0);
    QMouseEvent move(QEvent::MouseMove, at, chart.mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&chart, &move);
}

} // namespace

TEST(LineChartMapping, ValuesInARangeAndABoxBecomeThePointsOfTheLine)
{
    struct Case
    {
        const char *what;
        QList<double> values;
        double bottom;
        double top;
        int places;
        QRectF plot;
        QPolygonF expected;
    };
    // A 100 by 20 box, so in the range 0 to 100 a value v lies at y = 20 - v / 5. Places 0 spreads
    // the values over the width; a positive count fixes the spacing at width / (places - 1) and
    // keeps the newest value on the right edge.
    const QRectF box(0, 0, 100, 20);
    // Example: with places 5, the step is 100 / 4 = 25, so three values sit at x 50, 75 and 100.
    // The value 10 in 0..40 lies at 20 - 10 / 40 * 20 = 15.
    const Case cases[] = {
        {"no history is no line", {}, 0, 100, 60, box, {}},
        {"one value fitted to the width sits on the left edge",
         {50},
         0,
         100,
         0,
         box,
         QPolygonF{QPointF(0, 10)}},
        {"one value of a longer window is the newest, on the right edge",
         {50},
         0,
         100,
         60,
         box,
         QPolygonF{QPointF(100, 10)}},
        {"values fitted to the width spread from edge to edge",
         {10, 40, 20},
         0,
         40,
         0,
         box,
         QPolygonF{QPointF(0, 15), QPointF(50, 0), QPointF(100, 10)}},
        {"fewer values than places keep the newest on the right",
         {0, 50, 100},
         0,
         100,
         5,
         box,
         QPolygonF{QPointF(50, 20), QPointF(75, 10), QPointF(100, 0)}},
        {"more values than places take one place each",
         {0, 100},
         0,
         100,
         1,
         box,
         QPolygonF{QPointF(0, 20), QPointF(100, 0)}},
        {"a flat series is a level line",
         {25, 25, 25},
         0,
         100,
         0,
         box,
         QPolygonF{QPointF(0, 15), QPointF(50, 15), QPointF(100, 15)}},
        {"values outside the range are held at its edges",
         {150, -20},
         0,
         100,
         0,
         box,
         QPolygonF{QPointF(0, 0), QPointF(100, 20)}},
        {"a value that is not a number lies on the bottom",
         {kNaN, 100},
         0,
         100,
         0,
         box,
         QPolygonF{QPointF(0, 20), QPointF(100, 0)}},
        {"a range not starting at zero",
         {20, 30},
         20,
         40,
         0,
         box,
         QPolygonF{QPointF(0, 20), QPointF(100, 10)}},
        {"the plot's offset inside the widget is kept",
         {0, 100},
         0,
         100,
         0,
         QRectF(30, 5, 200, 40),
         QPolygonF{QPointF(30, 45), QPointF(230, 5)}},
        {"an empty range draws nothing rather than dividing by zero", {1, 2}, 5, 5, 0, box, {}},
    };
    for (const Case &c : cases) {
        const QPolygonF points = LineChart::linePoints(c.values, c.bottom, c.top, c.places, c.plot);
        EXPECT_EQ(points, c.expected) << c.what << ": got " << describe(points).toStdString();
    }
}

TEST(LineChartMapping, TheTopOfTheScaleClampsOrGrowsToThePeak)
{
    using O = LineChart::Overflow;
    // Minus infinity is the peak when there are no values.
    const double none = -std::numeric_limits<double>::infinity();
    struct Case
    {
        const char *what;
        double peak;
        double maximum;
        O overflow;
        bool rounded;
        double expected;
    };
    // With rounding, a peak goes up to the next readable step: 37 to 50, 13 to 20, 2.2 to 2.5. It
    // never goes below the maximum, which acts as the floor under grow.
    const Case cases[] = {
        {"a fixed scale ignores a peak above it", 150, 100, O::clamp, true, 100},
        {"a fixed scale ignores a low peak", 3, 100, O::clamp, false, 100},
        {"a growing scale reaches the peak exactly in small places", 20, 1, O::grow, false, 20},
        {"a growing scale keeps its floor below it", 0.5, 1, O::grow, false, 1},
        {"with an axis the top is a readable step above the peak", 37, 1, O::grow, true, 50},
        {"a readable step: 2 x 10^n", 13, 1, O::grow, true, 20},
        {"a readable step: 2.5 x 10^n", 2.2, 1, O::grow, true, 2.5},
        {"a peak on a step stays there", 50, 1, O::grow, true, 50},
        {"with an axis and a quiet series the floor is the top", 0.7, 1, O::grow, true, 1},
        {"no values keep the maximum", none, 100, O::grow, true, 100},
    };
    // Every case uses a bottom of 0.
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(LineChart::scaleTop(c.peak, 0, c.maximum, c.overflow, c.rounded),
                         c.expected)
            << c.what;

    // The widget takes the peak of every series, and only the axes style rounds it.
    LineChart compact(LineChart::Style::compact);
    compact.setScale(0, 1, O::grow);
    // The peaks are 7 and 12; the NaN is left out, so the unrounded top is 12, and the axes style
    // rounds it up to 20.
    compact.setSeries({{{3, 7}, Qt::red, false}, {{12, kNaN}, Qt::blue, false}});
    EXPECT_DOUBLE_EQ(compact.scaleTop(), 12);
    LineChart axes(LineChart::Style::axes);
    axes.setScale(0, 1, O::grow);
    axes.setSeries(compact.series());
    EXPECT_DOUBLE_EQ(axes.scaleTop(), 20);
}

TEST(LineChartMapping, TheWidgetDrawsItsSeriesInsideItsPlot)
{
    // Compact: the whole widget less half a pen at the top and bottom.
    LineChart compact(LineChart::Style::compact);
    // A plot from y 1 to 27. With the top grown to 20, the value 10 lies at 27 - 10 / 20 * 26 =
    // 14, and the value 5 at 20.5.
    compact.resize(100, 28);
    EXPECT_EQ(compact.plotRect(), QRectF(0, 1, 100, 26));
    compact.setScale(0, 1, LineChart::Overflow::grow);
    compact.setValues({10, 20, 5});
    EXPECT_EQ(compact.seriesPoints().first(),
              (QPolygonF{QPointF(0, 14), QPointF(50, 1), QPointF(100, 20.5)}));

    // Axes: the labels take room on the left and below, and every point stays inside.
    LineChart axes(LineChart::Style::axes);
    axes.setLocale(kEnglish);
    axes.resize(320, 90);
    axes.setCapacity(60);
    axes.setValues({0, 150, -20, 50});
    const QRectF plot = axes.plotRect();
    // The 0.7 factors leave slack, so the checks hold whatever the font's exact metrics.
    EXPECT_GT(plot.left(),
              QFontMetricsF(axes.font()).horizontalAdvance(QStringLiteral("100%")) * 0.7);
    EXPECT_LT(plot.bottom(), 90 - QFontMetricsF(axes.font()).height() * 0.7);
    const QPolygonF line = axes.seriesPoints().first();
    // 150 must land on the top of the plot and -20 on its bottom. With capacity 60 and four
    // values, the newest still sits at the right edge.
    ASSERT_EQ(line.size(), 4);
    EXPECT_DOUBLE_EQ(line.last().x(), plot.right());
    EXPECT_DOUBLE_EQ(line.at(1).y(), plot.top());
    EXPECT_DOUBLE_EQ(line.at(2).y(), plot.bottom());
    // Values are kept as given; only the drawing holds them at the edges.
    EXPECT_EQ(axes.values(), (QList<double>{0, 150, -20, 50}));
}

TEST(LineChartDrawing, NothingForNoValuesADotForOneALineForMore)
{
    LineChart chart(LineChart::Style::compact);
    // Nothing has been set yet, so nothing is painted.
    chart.resize(60, 26);
    chart.setScale(0, 1, LineChart::Overflow::grow);
    chart.setColor(Qt::white);
    chart.setLineWidth(2);
    EXPECT_EQ(paintedPixels(drawn(chart)), 0);

    chart.setValues({3});
    const QImage dot = drawn(chart);
    EXPECT_GT(paintedPixels(dot), 0);
    EXPECT_LT(paintedPixels(dot), 16) << "a dot, not a line";
    // With one value the grown top equals that value, and the value sits at the left edge, so the
    // dot is at the plot's top, y 1.
    EXPECT_GT(qAlpha(dot.pixel(0, 1)), 0) << "the one value sits top left";

    chart.setValues({0, 10});
    const QImage line = drawn(chart);
    // The line from the bottom left to the top right crosses the middle near (30, 13).
    EXPECT_GT(qAlpha(line.pixel(30, 13)), 0);
    EXPECT_GT(paintedPixels(line), 40);
    // In a premultiplied image, white at any coverage has equal red, green and blue.
    const QRgb onLine = line.pixel(30, 13); // white, however much of it the edge covers
    EXPECT_EQ(qRed(onLine), qBlue(onLine));
    EXPECT_EQ(qGreen(onLine), qBlue(onLine));

    // A filled series paints under its line too, in its own colour.
    chart.setColor(QColor(0, 0, 255));
    chart.setFilled(true);
    const QImage area = drawn(chart);
    // (50, 20) is below the line: empty without filling, and blue with it.
    EXPECT_EQ(qAlpha(line.pixel(50, 20)), 0);
    EXPECT_GT(qAlpha(area.pixel(50, 20)), 0);
    EXPECT_GT(qBlue(area.pixel(50, 20)), qRed(area.pixel(50, 20)));
}

TEST(LineChartAxes, LabelsAreInTheChartsLanguage)
{
    struct Case
    {
        QLocale locale;
        QStringList values;
        QStringList time;
        QString reading;
        QString celsius;
        QString rate;
        QString fortySeconds;
    };
    const Case cases[] = {
        {kEnglish,
         {"0%", "50%", "100%"},
         {"2 min ago", "now"},
         "12.5%",
         "47.5 °C",
         "1.5 MB/s",
         "40 s"},
        {kRussian,
         {"0%", "50%", "100%"},
         {QStringLiteral("2 мин назад"), QStringLiteral("сейчас")},
         "12,5%",
         QStringLiteral("47,5 °C"),
         QStringLiteral("1,5 МБ/с"),
         QStringLiteral("40 с")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        LineChart chart(LineChart::Style::axes);
        chart.setLocale(c.locale);
        chart.resize(320, 90);
        chart.setCapacity(60);
        // A capacity of 60 samples at 2 seconds each is a 120-second window, shown as "2 min ago".
        chart.setSampleInterval(2);
        EXPECT_EQ(chart.valueAxisLabels(), c.values);
        EXPECT_EQ(chart.timeAxisLabels(), c.time);
        EXPECT_EQ(LineChartUnits::percent(c.locale).reading(12.5), c.reading);
        EXPECT_EQ(LineChartUnits::celsius(c.locale).reading(47.5), c.celsius);
        EXPECT_EQ(LineChartUnits::bytesPerSecond(c.locale).axis(1.5e6), c.rate);
        EXPECT_EQ(LineChart::spanText(40, c.locale), c.fortySeconds);
    }

    // Minutes only when whole; a one-second interval over 90 samples is written in seconds.
    EXPECT_EQ(LineChart::spanText(90, kEnglish), "90 s");
    // 90 s is 1.5 minutes, so it stays in seconds; 300 s is a whole 5 minutes.
    EXPECT_EQ(LineChart::spanText(300, kEnglish), "5 min");

    // Units follow setUnits; a short chart has room for the bottom and top labels only.
    LineChart rate(LineChart::Style::axes);
    rate.setLocale(kEnglish);
    rate.setUnits(LineChartUnits::bytesPerSecond(kEnglish));
    rate.setScale(0, 2e6, LineChart::Overflow::clamp);
    rate.resize(320, 90);
    EXPECT_EQ(rate.valueAxisLabels(), (QStringList{"0 B/s", "1 MB/s", "2 MB/s"}));
    // At a height of 40 the middle label is dropped.
    rate.resize(320, 40);
    EXPECT_EQ(rate.valueAxisLabels(), (QStringList{"0 B/s", "2 MB/s"}));

    LineChart compact(LineChart::Style::compact);
    // The compact style has no axes, so both label lists are empty.
    EXPECT_TRUE(compact.valueAxisLabels().isEmpty());
    EXPECT_TRUE(compact.timeAxisLabels().isEmpty());
}

TEST(LineChartHover, ThePointerShowsTheValuesUnderIt)
{
    // Five places 25 points apart, three values on the three right-hand places.
    LineChart chart(LineChart::Style::compact);
    // The Russian locale shows the decimal comma. With no units set, readings are percentages with
    // one decimal place.
    chart.setLocale(kRussian);
    chart.resize(100, 28);
    chart.setCapacity(5);
    chart.setSeries({{{10, 20, 30.5}, Qt::red, false}, {{40}, Qt::blue, false}});

    const QImage before = drawn(chart);
    // The nearest place to x 99 is 100, age 0. Its reading holds both series' newest values, two
    // spaces apart.
    moveMouse(chart, 99);
    EXPECT_EQ(chart.hoveredAge(), 0);
    EXPECT_EQ(chart.hoverText(), QStringLiteral("30,5%  40,0%"));
    // The reading and its line are drawn.
    EXPECT_NE(drawn(chart), before);

    // The nearest place to x 60 is x 50.
    moveMouse(chart, 60); // nearest place: the third, the oldest value
    EXPECT_EQ(chart.hoveredAge(), 2);
    EXPECT_EQ(chart.hoverText(), QStringLiteral("10,0%")) << "the second series has no value there";

    // The nearest place to x 10 is x 0, age 4, where no series has a value, so nothing is hovered.
    moveMouse(chart, 10); // no history that far back
    EXPECT_FALSE(chart.hoveredAge());
    EXPECT_TRUE(chart.hoverText().isEmpty());

    moveMouse(chart, 74);
    EXPECT_EQ(chart.hoveredAge(), 1);
    QEvent leave(QEvent::Leave);
    // Leaving clears the hover, and the chart draws as it did before any move.
    QCoreApplication::sendEvent(&chart, &leave);
    EXPECT_FALSE(chart.hoveredAge());
    EXPECT_EQ(drawn(chart), before);

    // An empty chart has nothing to show.
    LineChart empty(LineChart::Style::axes);
    empty.resize(200, 90);
    // A chart with no values has no age to hover at any x.
    moveMouse(empty, 100);
    EXPECT_FALSE(empty.hoveredAge());
}
