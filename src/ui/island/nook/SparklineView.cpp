/*
 * Draws a sparkline widget. Each setter stores its value and schedules a repaint only when the
 * value differs. paintEvent hands the whole widget rectangle to the static paint, which other
 * widgets can also call with their own painter and box.
 */
#include "ui/island/nook/SparklineView.h"

#include "core/island/presentation/IslandNookChoices.h"

#include <QPainter>
#include <QPainterPath>

namespace norv {

SparklineView::SparklineView(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setMinimumHeight(26);
}

void SparklineView::setValues(const QList<double> &values)
{
    if (values == m_values)
        return;
    m_values = values;
    update();
}

void SparklineView::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void SparklineView::paint(QPainter &painter, const QRectF &box, const QList<double> &values,
                          const QColor &color)
{
    const QList<QPointF> points =
        IslandNookChoices::sparklinePoints(values, box.width(), box.height());
    // The points come back relative to the box, so the painter is moved to the box's corner. save
    // and restore leave the caller's painter as it was.
    if (points.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.translate(box.topLeft());
    // A path needs at least two points, so a single value is drawn as a dot by the round-capped,
    // 2-wide pen.
    if (points.size() == 1) {
        painter.drawPoint(points.first());
    } else {
        QPainterPath path(points.first());
        for (qsizetype i = 1; i < points.size(); ++i)
            path.lineTo(points[i]);
        painter.drawPath(path);
    }
    painter.restore();
}

void SparklineView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_values, m_color);
}

} // namespace norv
