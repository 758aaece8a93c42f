/*
 * Draws a fixed-scale history of values as a polyline, optionally with a translucent fill under
 * it, over a three-line grid with optional axis captions. Each setter stores its value and asks
 * for a repaint. setValues and setColor skip equal values, setRange rejects an empty or inverted
 * range, and setCapacity keeps at least two positions. paintEvent maps sample i to a fixed x step
 * from the left, and each value, clamped to the range, to a height within the plot.
 */
#include "ui/monitor/charts/HistoryChart.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace norv {

HistoryChart::HistoryChart(Style style, QWidget *parent)
    : QWidget(parent)
    , m_style(style)
{
    // The widget does not fill its own background, so whatever lies beneath shows between the
    // lines.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumHeight(60);
}

void HistoryChart::setValues(const QList<double> &values)
{
    if (values == m_values)
        return;
    m_values = values;
    update();
}

void HistoryChart::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void HistoryChart::setRange(double minimum, double maximum)
{
    // Written as a negated comparison so NaN bounds are rejected too; this keeps the divisor in
    // paintEvent above zero.
    if (!(maximum > minimum))
        return;
    m_minimum = minimum;
    m_maximum = maximum;
    update();
}

void HistoryChart::setAxisLabels(const QString &x, const QString &y)
{
    m_xLabel = x;
    m_yLabel = y;
    update();
}

void HistoryChart::setCapacity(int samples)
{
    m_capacity = std::max(2, samples);
    update();
}

void HistoryChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The plot is inset 4 px on each side, with 14 px more at the bottom for the x caption.
    const QRectF plot = QRectF(rect()).adjusted(4, 4, -4, -14);

    QColor grid = palette().color(QPalette::WindowText);
    grid.setAlphaF(0.12);
    painter.setPen(QPen(grid, 1));
    for (int i = 0; i <= 2; ++i) {
        const double y = plot.top() + plot.height() * i / 2.0;
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    }

    QColor caption = palette().color(QPalette::WindowText);
    caption.setAlphaF(0.5);
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.75);
    painter.setFont(small);
    painter.setPen(caption);
    if (!m_yLabel.isEmpty())
        painter.drawText(QRectF(plot.left() + 2, plot.top(), 40, 14), Qt::AlignLeft | Qt::AlignTop,
                         m_yLabel);
    if (!m_xLabel.isEmpty())
        painter.drawText(QRectF(plot.right() - 40, plot.bottom(), 40, 14),
                         Qt::AlignRight | Qt::AlignTop, m_xLabel);

    if (m_values.isEmpty())
        return;
    // Fewer values than the capacity take the left part; more are squeezed into the width. E.g.
    // width 300 and capacity 60 give a step of about 5.1 px, so 30 values reach the middle.
    const int positions = std::max<int>(m_capacity, int(m_values.size()));
    const double step = plot.width() / double(std::max(1, positions - 1));
    const auto point = [&](int i) {
        const double v = std::clamp(m_values.at(i), m_minimum, m_maximum);
        // E.g. range 0..100 and plot height 72: a value of 25 sits 18 px above the bottom.
        const double y = plot.bottom() - (v - m_minimum) / (m_maximum - m_minimum) * plot.height();
        return QPointF(plot.left() + step * i, y);
    };

    QPainterPath line;
    line.moveTo(point(0));
    for (int i = 1; i < m_values.size(); ++i)
        line.lineTo(point(i));
    // A single value gets a 1 px segment so the pen has something to stroke.
    if (m_values.size() == 1)
        line.lineTo(point(0) + QPointF(1, 0));

    if (m_style == Style::area) {
        QPainterPath area = line;
        // The fill runs down from the last point, back along the bottom and up to the first.
        area.lineTo(QPointF(point(int(m_values.size()) - 1).x(), plot.bottom()));
        area.lineTo(QPointF(plot.left(), plot.bottom()));
        area.closeSubpath();
        QColor fill = m_color;
        fill.setAlphaF(0.3);
        painter.fillPath(area, fill);
    }
    painter.setPen(QPen(m_color, 1.6));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(line);
}

} // namespace norv
