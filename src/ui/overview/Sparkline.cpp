#include "ui/overview/Sparkline.h"

#include "ui/common/NorvTheme.h"

#include "ui/monitor/sidebar/MonitorSparkline.h"

#include <QPainter>

namespace norv {

Sparkline::Sparkline(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(36);
}

void Sparkline::setValues(const QList<double> &values)
{
    if (values == m_values)
        return;
    m_values = values;
    update();
}

void Sparkline::paintEvent(QPaintEvent *)
{
    if (!drawsLine())
        return;
    // The stroke is 2 wide: keep one pixel free at the top and bottom so it is not cut.
    const QPolygonF line =
        MonitorSparkline::linePoints(m_values, QSizeF(width(), height() - 2)).translated(0, 1);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(NorvTheme::accent(), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(line);
}

} // namespace norv
