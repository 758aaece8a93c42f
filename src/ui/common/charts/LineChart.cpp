/*
 * Draws one or more value histories as lines, with the newest sample at the right edge. No
 * geometry is cached: plotRect, scaleTop, placeCount and seriesPoints are recomputed from the
 * series, scale, capacity and font on every call. paintEvent and mouseMoveEvent therefore derive
 * the same plot and slot step, which keeps the hover line on the drawn points. Setters repaint
 * only when a value actually changes, and changes that alter label widths also update geometry.
 * The static helpers linePoints, scaleTop and spanText hold the pure mapping and formatting.
 */
#include "ui/common/charts/LineChart.h"

#include "core/base/ByteCountFormat.h"
#include "core/common/L10n.h"
#include "ui/common/NorvTheme.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace norv {

namespace {

// Area fills and grid lines use the series colour and the text colour at these opacities;
// kLabelGap is the pixel gap between the value labels and the plot's left edge.
constexpr double kFillAlpha = 0.2;
constexpr double kGridAlpha = 0.12;
constexpr double kLabelGap = 6;

/** The smallest of 1, 2, 2.5, 5 x 10^n that is at least `value`. */
double readableCeiling(double value)
{
    // Zero, negatives, NaN and infinities are returned unchanged, since log10 needs a positive
    // finite value.
    if (!(value > 0) || !std::isfinite(value))
        return value;
    // base is the power of ten at or below the value: for 37, base 10 and the loop stops at 50;
    // for 120, base 100 and it stops at 200.
    const double base = std::pow(10.0, std::floor(std::log10(value)));
    for (const double step : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        // A hair of slack so 50 stays 50 when log10 and pow round the other way.
        if (step * base >= value * (1 - 1e-9))
            return step * base;
    }
    return 10 * base;
}

} // namespace

LineChartUnits LineChartUnits::percent(const QLocale &locale)
{
    // Axis ticks have no decimals and readings have one. Each lambda captures the locale by value,
    // so the units keep working after the caller's QLocale is gone.
    return {[locale](double v) { return L10n::format(QStringLiteral("%.0f%%"), {v}, locale); },
            [locale](double v) { return L10n::format(QStringLiteral("%.1f%%"), {v}, locale); }};
}

LineChartUnits LineChartUnits::celsius(const QLocale &locale)
{
    return {[locale](double v) { return L10n::format(QStringLiteral("%.0f °C"), {v}, locale); },
            [locale](double v) { return L10n::format(QStringLiteral("%.1f °C"), {v}, locale); }};
}

LineChartUnits LineChartUnits::bytesPerSecond(const QLocale &locale)
{
    // Axis and reading share one formatter. The rate is rounded to whole bytes, formatted by
    // ByteCountFormat and then put into the translated per-second pattern.
    const auto rate = [locale](double v) {
        return L10n::format(L10n::tr(QStringLiteral("chart.unit.perSecond"), locale),
                            {ByteCountFormat::string(qint64(std::llround(v)), locale)}, locale);
    };
    return {rate, rate};
}

// Starts with one empty accent series; every single-series accessor relies on m_series never being
// empty when it calls first().
LineChart::LineChart(Style style, QWidget *parent)
    : QWidget(parent)
    , m_style(style)
    , m_series{LineChartSeries{{}, NorvTheme::accent(), false}}
{
    // The paint event draws no background, so the widget is not opaque and the parent's surface
    // shows through.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // Tracking delivers pointer moves without a pressed button, which the hover readout needs.
    setMouseTracking(true);
    // The width follows the layout, while the Fixed vertical policy holds the height at
    // sizeHint().
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void LineChart::setValues(const QList<double> &values)
{
    if (values == m_series.first().values)
        return;
    m_series.first().values = values;
    update();
}

void LineChart::setColor(const QColor &color)
{
    if (color == m_series.first().color)
        return;
    m_series.first().color = color;
    update();
}

void LineChart::setFilled(bool filled)
{
    if (filled == m_series.first().filled)
        return;
    m_series.first().filled = filled;
    update();
}

void LineChart::setSeries(const QList<LineChartSeries> &series)
{
    // An empty list becomes one empty series in the current first colour, which keeps m_series
    // non-empty.
    const QList<LineChartSeries> next =
        series.isEmpty() ? QList<LineChartSeries>{LineChartSeries{{}, color(), false}} : series;
    if (next == m_series)
        return;
    m_series = next;
    update();
}

void LineChart::setScale(double minimum, double maximum, Overflow overflow)
{
    // The negated comparison also rejects NaN bounds; an ignored call keeps the old scale and the
    // old overflow mode.
    if (!(maximum > minimum))
        return;
    m_minimum = minimum;
    m_maximum = maximum;
    m_overflow = overflow;
    update();
}

void LineChart::setCapacity(int samples)
{
    // A negative count is stored as 0, which means the values are fitted to the full width.
    if (std::max(0, samples) == m_capacity)
        return;
    m_capacity = std::max(0, samples);
    update();
}

void LineChart::setSampleInterval(double seconds)
{
    // Zero, negative and NaN intervals are ignored, because the time axis multiplies by this
    // value.
    if (!(seconds > 0) || seconds == m_sampleInterval)
        return;
    m_sampleInterval = seconds;
    update();
}

void LineChart::setUnits(const LineChartUnits &units)
{
    // Always re-lays out and repaints: std::function values cannot be compared, and new axis
    // labels change the width of the left margin.
    m_units = units;
    updateGeometry();
    update();
}

void LineChart::setLineWidth(double width)
{
    // Floored at half a pixel; plotRect keeps half of this width free at the edges.
    m_lineWidth = std::max(0.5, width);
    update();
}

double LineChart::scaleTop(double peak, double minimum, double maximum, Overflow overflow,
                           bool rounded)
{
    // Clamp mode, an absent peak (an empty chart gives -infinity) or a peak inside the range all
    // keep the configured top. With grow in the axes style the top is still rounded, so a 0..90
    // scale tops out at 100.
    if (overflow == Overflow::clamp || !std::isfinite(peak) || peak <= maximum)
        return rounded && overflow == Overflow::grow ? minimum + readableCeiling(maximum - minimum)
                                                     : maximum;
    // Example: minimum 0, maximum 100, grow, peak 130. The axes style gives 0 +
    // readableCeiling(130) = 200; the compact style gives exactly 130.
    return rounded ? minimum + readableCeiling(peak - minimum) : peak;
}

double LineChart::scaleTop() const
{
    // The peak is taken over the finite values of every series, so NaN gaps are skipped. Only the
    // axes style asks for rounding.
    double peak = -std::numeric_limits<double>::infinity();
    for (const LineChartSeries &s : m_series)
        for (const double v : s.values)
            if (std::isfinite(v))
                peak = std::max(peak, v);
    return scaleTop(peak, m_minimum, m_maximum, m_overflow, m_style == Style::axes);
}

QPolygonF LineChart::linePoints(const QList<double> &values, double bottom, double top, int places,
                                const QRectF &plot)
{
    QPolygonF points;
    const qsizetype n = values.size();
    if (n == 0 || !(top > bottom))
        return points;
    // count is the number of slots. With 60 places and 10 values, step is width/59 and the values
    // fill slots 50..59 at the right. With more values than places, each value gets a slot of its
    // own.
    const qsizetype count = std::max<qsizetype>(places, n);
    // With a single slot the step is 0, so the lone point sits on the left edge.
    const double step = count > 1 ? plot.width() / double(count - 1) : 0;
    const qsizetype first = count - n;
    points.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        const double raw = values.at(i);
        // Non-finite values fall to the bottom edge; all other values are clamped into the range.
        const double v = std::isfinite(raw) ? std::clamp(raw, bottom, top) : bottom;
        points.append(QPointF(plot.left() + step * double(first + i),
                              plot.bottom() - (v - bottom) / (top - bottom) * plot.height()));
    }
    return points;
}

QString LineChart::spanText(double seconds, const QLocale &locale)
{
    // Negatives count as 0 after rounding. Whole minutes from 120 s upward use the minutes key:
    // 120 gives 2, while 90 and 150 stay in seconds.
    const qint64 whole = std::llround(std::max(0.0, seconds));
    if (whole >= 120 && whole % 60 == 0)
        return L10n::format(L10n::tr(QStringLiteral("chart.time.minutes"), locale), {whole / 60},
                            locale);
    return L10n::format(L10n::tr(QStringLiteral("chart.time.seconds"), locale), {whole}, locale);
}

int LineChart::placeCount() const
{
    // The larger of capacity and the longest series, so a series longer than the capacity is still
    // drawn whole.
    qsizetype longest = 0;
    for (const LineChartSeries &s : m_series)
        longest = std::max(longest, s.values.size());
    return int(std::max<qsizetype>(m_capacity, longest));
}

QFont LineChart::labelFont() const
{
    QFont small = font();
    // A font set in pixels reports a point size of -1, so its pixel size is scaled instead, never
    // below 8 px.
    if (small.pointSizeF() > 0)
        small.setPointSizeF(small.pointSizeF() * 0.8);
    else
        small.setPixelSize(std::max(8, small.pixelSize() * 4 / 5));
    return small;
}

QList<double> LineChart::axisValues() const
{
    if (m_style == Style::compact)
        return {};
    const double top = scaleTop();
    // A middle line only where three labels fit above each other.
    const QFontMetricsF metrics(labelFont());
    const QRectF plot = plotRect();
    if (plot.height() >= 3 * metrics.height())
        return {m_minimum, (m_minimum + top) / 2, top};
    return {m_minimum, top};
}

QStringList LineChart::valueAxisLabels() const
{
    // Without units, the labels fall back to percent.
    const auto axis = m_units.axis ? m_units.axis : LineChartUnits::percent(locale()).axis;
    QStringList labels;
    for (const double v : axisValues())
        labels.append(axis(v));
    return labels;
}

QStringList LineChart::timeAxisLabels() const
{
    if (m_style == Style::compact)
        return {};
    // The span is the slot count times the interval, with at least one slot: 60 slots at 2 s give
    // 120 s, which spanText writes in minutes.
    const double span = double(std::max(1, placeCount())) * m_sampleInterval;
    return {L10n::format(L10n::tr(QStringLiteral("chart.time.ago"), locale()),
                         {spanText(span, locale())}, locale()),
            L10n::tr(QStringLiteral("chart.time.now"), locale())};
}

QRectF LineChart::plotRect() const
{
    const QRectF all(rect());
    // Keep half a pen free at the edges so the line is not cut.
    const double pen = std::ceil(m_lineWidth / 2);
    if (m_style == Style::compact)
        return all.adjusted(0, pen, 0, -pen);
    const QFontMetricsF metrics(labelFont());
    const auto axis = m_units.axis ? m_units.axis : LineChartUnits::percent(locale()).axis;
    const double top = scaleTop();
    double labelWidth = 0;
    // The margin fits the widest of all three possible ticks even when axisValues drops the middle
    // one. axisValues itself calls plotRect, so it cannot be used here.
    for (const double v : {m_minimum, (m_minimum + top) / 2, top})
        labelWidth = std::max(labelWidth, metrics.horizontalAdvance(axis(v)));
    // Left: the labels plus the gap. Top: half a line for the top label. Right: half a pen.
    // Bottom: one line plus 2 px for the time axis.
    return all.adjusted(std::ceil(labelWidth) + kLabelGap, std::ceil(metrics.height() / 2), -pen,
                        -std::ceil(metrics.height() + 2));
}

QList<QPolygonF> LineChart::seriesPoints() const
{
    const QRectF plot = plotRect();
    const double top = scaleTop();
    const int places = placeCount();
    QList<QPolygonF> lines;
    // Every series is laid into the same number of places, so series of different lengths end
    // together at the right edge.
    for (const LineChartSeries &s : m_series)
        lines.append(linePoints(s.values, m_minimum, top, places, plot));
    return lines;
}

QString LineChart::hoverText() const
{
    if (!m_hoveredAge)
        return {};
    const auto reading =
        m_units.reading ? m_units.reading : LineChartUnits::percent(locale()).reading;
    QStringList readings;
    for (const LineChartSeries &s : m_series) {
        // The age counts back from each series' own newest value, so all series read the same
        // slot; a series too short to reach it is left out.
        if (*m_hoveredAge < s.values.size())
            readings.append(reading(s.values.at(s.values.size() - 1 - *m_hoveredAge)));
    }
    return readings.join(QStringLiteral("  "));
}

void LineChart::setHoveredAge(std::optional<int> age)
{
    if (age == m_hoveredAge)
        return;
    m_hoveredAge = age;
    update();
}

void LineChart::mouseMoveEvent(QMouseEvent *event)
{
    const int places = placeCount();
    const QRectF plot = plotRect();
    if (places == 0) {
        setHoveredAge(std::nullopt);
        return;
    }
    // Uses the same step as linePoints with placeCount slots, so the nearest slot is a drawn
    // point. The rightmost slot is age 0.
    const double step = places > 1 ? plot.width() / double(places - 1) : 0;
    const double x = event->position().x() - plot.left();
    const int slot = step > 0 ? std::clamp(int(std::lround(x / step)), 0, places - 1) : 0;
    const int age = places - 1 - slot;
    // Slots that no series has reached yet, such as the empty left part of a capacity, show no
    // hover.
    bool known = false;
    for (const LineChartSeries &s : m_series)
        known = known || age < s.values.size();
    setHoveredAge(known ? std::optional<int>(age) : std::nullopt);
}

void LineChart::leaveEvent(QEvent *event)
{
    setHoveredAge(std::nullopt);
    QWidget::leaveEvent(event);
}

void LineChart::changeEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::LocaleChange:
        // Font and locale change the label text and width, and so the layout; a palette change
        // affects colours only.
        updateGeometry();
        update();
        break;
    case QEvent::PaletteChange:
        update();
        break;
    default:
        break;
    }
    QWidget::changeEvent(event);
}

QSize LineChart::sizeHint() const
{
    // With the Fixed vertical policy, these heights are the chart's actual height.
    return m_style == Style::axes ? QSize(320, 90) : QSize(120, 28);
}

QSize LineChart::minimumSizeHint() const
{
    return m_style == Style::axes ? QSize(80, 48) : QSize(24, 12);
}

void LineChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF plot = plotRect();
    const QColor text = palette().color(QPalette::WindowText);
    const QColor secondary = NorvTheme::secondaryText(palette());
    const QFont small = labelFont();
    const QFontMetricsF metrics(small);

    if (m_style == Style::axes) {
        QColor grid = text;
        grid.setAlphaF(kGridAlpha);
        const double top = scaleTop();
        const QStringList labels = valueAxisLabels();
        const QList<double> ticks = axisValues();
        painter.setFont(small);
        for (qsizetype i = 0; i < ticks.size(); ++i) {
            // Each tick is snapped to a whole pixel plus 0.5 so the 1 px grid line stays crisp
            // under antialiasing. Its label is right-aligned in the strip left of the plot.
            const double y = std::round(plot.bottom() - (ticks[i] - m_minimum) / (top - m_minimum) *
                                                            plot.height()) +
                             0.5;
            painter.setPen(QPen(grid, 1));
            painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
            painter.setPen(secondary);
            painter.drawText(
                QRectF(0, y - metrics.height() / 2, plot.left() - kLabelGap, metrics.height()),
                Qt::AlignRight | Qt::AlignVCenter, labels[i]);
        }
        const QStringList time = timeAxisLabels();
        const QRectF under(plot.left(), plot.bottom() + 2, plot.width(), metrics.height());
        // In the axes style, timeAxisLabels holds the span first and "now" last, drawn at the two
        // ends under the plot.
        painter.drawText(under, Qt::AlignLeft | Qt::AlignTop, time.first());
        painter.drawText(under, Qt::AlignRight | Qt::AlignTop, time.last());
    }

    const QList<QPolygonF> lines = seriesPoints();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QPolygonF &line = lines[i];
        // seriesPoints appends one polygon per series, so both lists share the same index.
        const LineChartSeries &series = m_series[i];
        if (line.isEmpty())
            continue;
        // The area is closed down to the plot bottom under the last and first points.
        if (series.filled && line.size() > 1) {
            QPolygonF area = line;
            area.append(QPointF(line.last().x(), plot.bottom()));
            area.append(QPointF(line.first().x(), plot.bottom()));
            QColor fill = series.color;
            fill.setAlphaF(kFillAlpha);
            painter.setPen(Qt::NoPen);
            painter.setBrush(fill);
            painter.drawPolygon(area);
            painter.setBrush(Qt::NoBrush);
        }
        painter.setPen(QPen(series.color, m_lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // A single sample is drawn as a dot, because a polyline needs two points.
        if (line.size() == 1)
            painter.drawPoint(line.first());
        else
            painter.drawPolyline(line);
    }

    if (!m_hoveredAge)
        return;
    const int places = placeCount();
    const double step = places > 1 ? plot.width() / double(places - 1) : 0;
    // The same step as linePoints, so the vertical line passes through the hovered points.
    const double x = plot.left() + step * double(places - 1 - *m_hoveredAge);
    painter.setPen(QPen(secondary, 1));
    painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QPolygonF &line = lines[i];
        if (*m_hoveredAge >= line.size())
            continue;
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_series[i].color);
        painter.drawEllipse(line.at(line.size() - 1 - *m_hoveredAge), m_lineWidth + 1,
                            m_lineWidth + 1);
    }
    const QString reading = hoverText();
    const double textWidth = metrics.horizontalAdvance(reading) + 8;
    QRectF box(x + 4, plot.top(), textWidth, metrics.height() + 2);
    // The box flips to the left of the line when it would run past the widget's right edge.
    if (box.right() > width())
        box.moveRight(x - 4);
    QColor back = palette().color(QPalette::Window);
    // A translucent window colour keeps the lines under the reading faintly visible.
    back.setAlphaF(0.85f);
    painter.setBrush(back);
    painter.drawRoundedRect(box, 3, 3);
    painter.setBrush(Qt::NoBrush);
    painter.setFont(small);
    painter.setPen(text);
    painter.drawText(box, Qt::AlignCenter, reading);
}

} // namespace norv
