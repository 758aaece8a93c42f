/*
 * Draws a horizontally scrolling strip of minute marks and keeps the selected value centred under
 * a fixed line. Content x runs through a leading spacer, one kMarkWidth slot per mark, then a
 * trailing spacer. m_offset is the content x at the left edge, kept within 0..maxOffset. Selection
 * changes go through scrollToSelection, which either jumps or runs the one animation; the wheel
 * stops that animation and scrolls by hand. Taps map a widget x back to a mark index with the same
 * layout markRect uses.
 */
#include "ui/island/nook/IslandFocusMinuteDial.h"

#include "core/island/presentation/IslandNookChoices.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace norv {

IslandFocusMinuteDial::IslandFocusMinuteDial(QWidget *parent)
    : QWidget(parent)
    , m_marks(IslandNookChoices::focusDialMarks())
    , m_animation(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedHeight(kHeight);
    setMinimumWidth(60);
    m_animation->setDuration(kScrollMilliseconds);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        // The animation only writes m_offset, so its start and end values must already lie within
        // range.
        m_offset = value.toDouble();
        update();
    });
}

void IslandFocusMinuteDial::setMarks(const QList<int> &marks)
{
    if (marks == m_marks)
        return;
    m_marks = marks;
    // New marks re-centre at once, without animating.
    scrollToSelection(false);
}

void IslandFocusMinuteDial::setMinutes(int minutes)
{
    if (minutes == m_minutes)
        return;
    m_minutes = minutes;
    // A hidden dial jumps, since there is nothing to show moving; showEvent centres it again
    // anyway.
    scrollToSelection(isVisible());
    // Emitted even when the new value is not one of the marks.
    emit minutesChanged(m_minutes);
}

void IslandFocusMinuteDial::setAccent(const QColor &accent)
{
    if (accent == m_accent)
        return;
    m_accent = accent;
    update();
}

double IslandFocusMinuteDial::spacer() const
{
    // With offset 0, the first mark's centre sits at width/2 - 1, next to the centre line. For
    // example, width 240 gives a spacer of 112 and a first centre at 119.
    return std::max(width() / 2.0 - 8, 0.0);
}

double IslandFocusMinuteDial::maxOffset() const
{
    // For example, width 240 with 10 marks gives content 224 + 140 = 364 and a maxOffset of 124.
    const double content = 2 * spacer() + kMarkWidth * double(m_marks.size());
    return std::max(content - width(), 0.0);
}

double IslandFocusMinuteDial::centringOffset(qsizetype index) const
{
    // For example, at width 240, index 9 wants 112 + 14 * 9.5 - 120 = 125, which is clamped to
    // 124.
    const double centre = spacer() + kMarkWidth * (double(index) + 0.5);
    return std::clamp(centre - width() / 2.0, 0.0, maxOffset());
}

QRectF IslandFocusMinuteDial::markRect(int mark) const
{
    const qsizetype index = m_marks.indexOf(mark);
    if (index < 0)
        return {};
    return QRectF(spacer() + kMarkWidth * double(index) - m_offset, 0, kMarkWidth, height());
}

void IslandFocusMinuteDial::scrollToSelection(bool animated)
{
    const qsizetype index = m_marks.indexOf(m_minutes);
    // With a selection that is not a mark, nothing scrolls; the repaint still updates which tick
    // is highlighted.
    if (index < 0) {
        update();
        return;
    }
    const double target = centringOffset(index);
    // The running scroll is stopped before the choice is made, so a jump is never overwritten by
    // later frames.
    m_animation->stop();
    // Adding 1 to both sides keeps qFuzzyCompare usable near 0. A dial already at the target skips
    // the animation.
    if (!animated || qFuzzyCompare(target + 1, m_offset + 1)) {
        m_offset = target;
        update();
        return;
    }
    m_animation->setStartValue(m_offset);
    m_animation->setEndValue(target);
    m_animation->start();
}

void IslandFocusMinuteDial::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A change of width moves every slot, so the selection is centred again.
    scrollToSelection(false);
}

void IslandFocusMinuteDial::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    scrollToSelection(false);
}

void IslandFocusMinuteDial::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    // The tap is mapped to content x measured from the first slot. For example, at width 240 and
    // offset 0, a tap at x 140 gives 28, which is index 2.
    const double x = event->position().x() + m_offset - spacer();
    const auto index = qsizetype(std::floor(x / kMarkWidth));
    // A tap in the leading spacer gives a negative x. A tap past the last mark gives an index past
    // the end. Both are ignored.
    if (x < 0 || index >= m_marks.size())
        return;
    setMinutes(m_marks[index]);
}

void IslandFocusMinuteDial::wheelEvent(QWheelEvent *event)
{
    // Pixel deltas are used as they are, while angle deltas are quartered, so a 120-unit notch
    // scrolls 30. A horizontal delta takes precedence over a vertical one.
    const QPoint delta =
        event->pixelDelta().isNull() ? event->angleDelta() / 4 : event->pixelDelta();
    const int step = delta.x() != 0 ? delta.x() : delta.y();
    m_animation->stop();
    // A positive delta moves toward the start of the strip. Scrolling never changes the selection.
    m_offset = std::clamp(m_offset - step, 0.0, maxOffset());
    update();
    event->accept();
}

void IslandFocusMinuteDial::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont numberFont = font();
    numberFont.setPixelSize(9);
    numberFont.setWeight(QFont::DemiBold);
    painter.setFont(numberFont);
    const double baseline = height() - 4;
    for (int mark : std::as_const(m_marks)) {
        const QRectF box = markRect(mark);
        // Marks lying wholly outside the widget are not drawn.
        if (box.right() < 0 || box.left() > width())
            continue;
        const bool selected = mark == m_minutes;
        const double tickHeight = selected ? 20 : 12;
        QPainterPath tick;
        tick.addRoundedRect(QRectF(box.center().x() - 1, baseline - tickHeight, 2, tickHeight), 1,
                            1);
        painter.fillPath(tick, selected ? m_accent : QColor(255, 255, 255, qRound(0.22 * 255)));
        if (IslandNookChoices::focusDialMarkLabelled(mark)) {
            QColor number = m_accent;
            if (!selected)
                number.setAlphaF(0.55f);
            painter.setPen(number);
            painter.drawText(QRectF(box.center().x() - 12, 0, 24, 12), Qt::AlignCenter,
                             QString::number(mark));
        }
    }
    // The centre line and the pointer above it.
    const double middle = width() / 2.0;
    // The centre line rises 34 from the bottom, and the downward triangle sits just above it.
    painter.fillRect(QRectF(middle - 1, height() - 34, 2, 34), Qt::white);
    QPainterPath pointer;
    pointer.moveTo(middle - 5, height() - 34 - 6);
    pointer.lineTo(middle + 5, height() - 34 - 6);
    pointer.lineTo(middle, height() - 34);
    pointer.closeSubpath();
    painter.fillPath(pointer, Qt::white);
}

} // namespace norv
