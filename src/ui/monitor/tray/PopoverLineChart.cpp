/*
 * Paints a 0–100 % history series as a filled, antialiased line above a faint baseline. setValues
 * repaints only on change. paintEvent draws the baseline, gets the curve from linePoints, closes
 * it down to the bottom edge to fill a translucent area, and strokes the line on top.
 */
#include "ui/monitor/tray/PopoverLineChart.h"

#include <QPainter>
#include <QPainterPath>

namespace norv {

PopoverLineChart::PopoverLineChart(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(chartHeight);
    // Not opaque, so the parent's background shows through under the translucent fill.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void PopoverLineChart::setValues(const QList<double> &values)
{
    if (values == m_values)
        return;
    m_values = values;
    update();
}

QPolygonF PopoverLineChart::linePoints(const QList<double> &values, const QSizeF &size)
{
    QPolygonF points;
    if (values.isEmpty())
        return points;
    const qsizetype n = values.size();
    // One value would divide by zero, so it gets step 0 and a second point at the right edge: 42
    // in a 100-wide box gives (0, y) and (100, y), a flat line.
    const qreal step = n > 1 ? size.width() / qreal(n - 1) : 0;
    points.reserve(n > 1 ? n : 2);
    for (qsizetype i = 0; i < n; ++i) {
        const qreal v = qBound(0.0, values.at(i), 100.0);
        points.append(QPointF(step * qreal(i), size.height() * (1.0 - v / 100.0)));
    }
    if (n == 1)
        points.append(QPointF(size.width(), points.first().y()));
    return points;
}

void PopoverLineChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = palette().color(QPalette::Highlight);
    QColor grid = palette().color(QPalette::Text);
    grid.setAlphaF(0.12);
    painter.setPen(QPen(grid, 1));
    // Half a pixel up, so the 1-pixel pen lands exactly on the bottom pixel row.
    painter.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));

    // A pen of 1.5 would be clipped at the top and bottom edges; keep it inside.
    const QPolygonF line = linePoints(m_values, QSizeF(width(), height() - 2)).translated(0, 1);
    if (line.isEmpty())
        return;
    QPainterPath area;
    area.moveTo(line.first().x(), height());
    for (const QPointF &p : line)
        area.lineTo(p);
    area.lineTo(line.last().x(), height());
    area.closeSubpath();
    QColor fill = accent;
    fill.setAlphaF(0.18);
    painter.fillPath(area, fill);
    painter.setPen(QPen(accent, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(line);
}

} // namespace norv
