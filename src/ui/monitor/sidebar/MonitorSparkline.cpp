/*
 * Draws a history series as a thin antialiased line in the palette's highlight colour, scaled to
 * the series itself. setValues stores the series and schedules a repaint only when it changed;
 * paintEvent maps it through linePoints and draws a single point for one sample or a polyline for
 * more.
 */
#include "ui/monitor/sidebar/MonitorSparkline.h"

#include <QPainter>

#include <algorithm>

namespace norv {

MonitorSparkline::MonitorSparkline(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(sparklineHeight);
}

void MonitorSparkline::setValues(const QList<double> &values)
{
    if (values == m_values)
        return;
    m_values = values;
    update();
}

QPolygonF MonitorSparkline::linePoints(const QList<double> &values, const QSizeF &size)
{
    QPolygonF points;
    if (values.isEmpty())
        return points;
    // A scale of at least 1 keeps an all-zero series from dividing by zero, so values {0, 0.5} use
    // scale 1 and put 0.5 at half height.
    const double scale = std::max(1.0, *std::max_element(values.begin(), values.end()));
    const qsizetype n = values.size();
    // With one value, n - 1 would be zero; the divisor is held at 1, so the lone point sits at x =
    // 0.
    const qreal step = size.width() / qreal(std::max<qsizetype>(1, n - 1));
    points.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        points.append(QPointF(step * qreal(i), size.height() * (1.0 - values.at(i) / scale)));
    return points;
}

void MonitorSparkline::paintEvent(QPaintEvent *)
{
    // Two pixels less height and a one-pixel shift down keep the 1.5-wide pen from being clipped
    // at the top and bottom edges.
    const QPolygonF line = linePoints(m_values, QSizeF(width(), height() - 2)).translated(0, 1);
    if (line.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 1.5, Qt::SolidLine, Qt::RoundCap,
                        Qt::RoundJoin));
    if (line.size() == 1)
        painter.drawPoint(line.first());
    else
        painter.drawPolyline(line);
}

} // namespace norv
