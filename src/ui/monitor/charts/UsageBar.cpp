/*
 * Paints a rounded track and, over it, a rounded bar whose width follows a fraction kept within
 * 0..1.
 */
#include "ui/monitor/charts/UsageBar.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace norv {

UsageBar::UsageBar(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(10);
}

void UsageBar::setFraction(double fraction)
{
    // NaN becomes 0 and infinities clamp to 0 or 1, so inputs that clamp to the stored value skip
    // the repaint.
    const double clamped = std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
    if (clamped == m_fraction)
        return;
    m_fraction = clamped;
    update();
}

void UsageBar::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void UsageBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A radius of half the height gives round ends.
    const double radius = track.height() / 2.0;
    QColor background = palette().color(QPalette::WindowText);
    background.setAlphaF(0.12);
    painter.setBrush(background);
    painter.drawRoundedRect(track, radius, radius);
    if (m_fraction <= 0)
        return;
    QRectF filled = track;
    // The fill is never narrower than it is tall, so a small fraction still shows a dot: width
    // 200, height 9 and 0.01 give 9 px, not 2.
    filled.setWidth(std::max(track.height(), track.width() * m_fraction));
    painter.setBrush(m_color);
    painter.drawRoundedRect(filled, radius, radius);
}

} // namespace norv
