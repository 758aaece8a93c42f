/*
 * Draws the island's chrome, a filled shape with separate top and bottom corner radii, at a
 * rectangle that either jumps or animates to a new place. setChrome and animateChrome both stop
 * any running animation first. animateChrome keeps a start and a target rectangle and, on each
 * animation value, draws a blend of the two, so translateChrome can shift both ends while the
 * animation runs. Every change of the drawn rectangle goes through setChromeRect, which repaints
 * the old and new areas and emits chromeRectChanged. paintEvent fills cardRect() with the style's
 * colour and then hands the painter to paintContent.
 */
#include "ui/island/IslandHostView.h"

#include "ui/island/IslandSpringEasing.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace norv {

namespace {

// Each channel and the alpha are pinned into 0..1 before conversion, so out-of-range style values
// land on the nearest edge; for example, an alpha of 1.4 becomes 1.
QColor toColor(const ColorComponents &color, double alpha)
{
    return QColor::fromRgbF(static_cast<float>(std::clamp(color.red, 0.0, 1.0)),
                            static_cast<float>(std::clamp(color.green, 0.0, 1.0)),
                            static_cast<float>(std::clamp(color.blue, 0.0, 1.0)),
                            static_cast<float>(std::clamp(alpha, 0.0, 1.0)));
}

/** A rectangle with separate radii for its top and bottom corners. */
QPainterPath clipPath(const QRectF &rect, double topRadius, double bottomRadius)
{
    // The outline is traced clockwise from the top-left: top edge, top-right arc, right edge,
    // bottom-right arc, bottom edge, bottom-left arc, left edge, top-left arc. A radius of 0 skips
    // its arcs, which leaves square corners.
    QPainterPath path;
    const double t = topRadius;
    const double b = bottomRadius;
    path.moveTo(rect.left() + t, rect.top());
    path.lineTo(rect.right() - t, rect.top());
    if (t > 0)
        path.arcTo(QRectF(rect.right() - 2 * t, rect.top(), 2 * t, 2 * t), 90, -90);
    path.lineTo(rect.right(), rect.bottom() - b);
    if (b > 0)
        path.arcTo(QRectF(rect.right() - 2 * b, rect.bottom() - 2 * b, 2 * b, 2 * b), 0, -90);
    path.lineTo(rect.left() + b, rect.bottom());
    if (b > 0)
        path.arcTo(QRectF(rect.left(), rect.bottom() - 2 * b, 2 * b, 2 * b), 270, -90);
    path.lineTo(rect.left(), rect.top() + t);
    if (t > 0)
        path.arcTo(QRectF(rect.left(), rect.top(), 2 * t, 2 * t), 180, -90);
    path.closeSubpath();
    return path;
}

// Each of x, y, width and height is blended linearly. k is not clamped, so a spring value past 1
// carries the rectangle slightly beyond the target. For example, a width going from 100 to 200 at
// k 0.5 gives 150.
QRectF interpolate(const QRectF &from, const QRectF &to, double k)
{
    const auto mix = [k](double a, double b) { return a + (b - a) * k; };
    return QRectF(mix(from.x(), to.x()), mix(from.y(), to.y()), mix(from.width(), to.width()),
                  mix(from.height(), to.height()));
}

} // namespace

IslandHostView::IslandHostView(QWidget *parent)
    : QWidget(parent)
{
    // The view only draws. Pointer events pass through to the hosting view, and with no system
    // background the translucent window shows through around the chrome.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
}

void IslandHostView::setChrome(const QRectF &rect, const IslandChromeStyle &style)
{
    // Stopping disconnects the old animation, so none of its frames can overwrite the rectangle
    // set here.
    stopAnimation();
    m_style = style;
    m_targetRect = rect;
    setChromeRect(rect);
    // A full repaint is needed because the style may have changed even when the rectangle did not,
    // and setChromeRect returns early for an equal rectangle.
    update();
}

void IslandHostView::animateChrome(const QRectF &rect, const IslandChromeStyle &style,
                                   int durationMs)
{
    // With no duration, or with nothing drawn yet to animate from, the chrome jumps straight to
    // the target. animationFinished is still emitted, so callers that wait for it carry on the
    // same way.
    if (durationMs <= 0 || m_chromeRect.isEmpty()) {
        setChrome(rect, style);
        emit animationFinished();
        return;
    }
    stopAnimation();
    m_style = style;
    // The animation starts from the rectangle drawn now, which may be partway through a
    // just-stopped animation, so retargeting continues from where the chrome is on screen.
    m_startRect = m_chromeRect;
    m_targetRect = rect;
    m_animation = new QVariantAnimation(this);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(durationMs);
    // The animation runs a 0..1 progress rather than rectangles, so shifting m_startRect and
    // m_targetRect moves the whole path without restarting it.
    m_animation->setEasingCurve(IslandSpringEasing::curve());
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        setChromeRect(interpolate(m_startRect, m_targetRect, value.toDouble()));
    });
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        // The exact target is set at the end, so the final rectangle does not depend on the last
        // progress value reported.
        setChromeRect(m_targetRect);
        // deleteLater, because this runs inside the animation's own finished signal.
        m_animation->deleteLater();
        m_animation = nullptr;
        emit animationFinished();
    });
    m_animation->start();
}

// Shifting both ends keeps the blend in flight consistent with the shifted drawn rectangle. For
// example, dx 10 moves a chrome at x 50 to x 60, and every later frame is 10 further right too.
void IslandHostView::translateChrome(qreal dx, qreal dy)
{
    m_startRect.translate(dx, dy);
    m_targetRect.translate(dx, dy);
    setChromeRect(m_chromeRect.translated(dx, dy));
}

void IslandHostView::finishAnimation()
{
    // Jumping to the duration ends the animation, which runs the finished handler above: it snaps
    // to the target, cleans up and emits animationFinished.
    if (m_animation)
        m_animation->setCurrentTime(m_animation->duration());
}

bool IslandHostView::isAnimating() const
{
    return m_animation != nullptr;
}

void IslandHostView::setChromeRect(const QRectF &rect)
{
    if (rect == m_chromeRect)
        return;
    // The dirty area is the union of the old and new rectangles, rounded outward and grown by 2 so
    // antialiased edges and the hairline at both positions are repainted. For example, old
    // (10,10,100,20) and new (20,10,100,20) give the union (10,10,110,20), which grows to
    // (8,8,114,24).
    const QRect dirty =
        m_chromeRect.toAlignedRect().united(rect.toAlignedRect()).adjusted(-2, -2, 2, 2);
    m_chromeRect = rect;
    update(dirty);
    emit chromeRectChanged(rect);
}

void IslandHostView::stopAnimation()
{
    if (!m_animation)
        return;
    // Disconnecting first ensures no later frame or finished handler of this animation touches the
    // rectangle or emits animationFinished.
    m_animation->disconnect(this);
    m_animation->stop();
    m_animation->deleteLater();
    m_animation = nullptr;
}

void IslandHostView::paintEvent(QPaintEvent *)
{
    // Nothing is drawn until a rectangle with an area has been set.
    if (m_chromeRect.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // cardRect is virtual, so a subclass can fill only part of the chrome rectangle.
    const QRectF rect = cardRect();
    const QPainterPath path = clipPath(rect, m_style.topRadius(rect.width(), rect.height()),
                                       m_style.bottomRadius(rect.width(), rect.height()));
    // Glass fills at the glassTint alpha and strokes a white hairline on the outline; the plain
    // style fills at the opacity alpha with no stroke.
    if (m_style.liquidGlass) {
        painter.fillPath(path, toColor(m_style.background, m_style.glassTint));
        QPen hairline(QColor::fromRgbF(1, 1, 1, IslandChromeStyle::kHairlineOpacity));
        hairline.setWidthF(IslandChromeStyle::kHairlineWidth);
        painter.setPen(hairline);
        painter.drawPath(path);
    } else {
        painter.fillPath(path, toColor(m_style.background, m_style.opacity));
    }
    // The pen is cleared so paintContent does not start with the hairline pen.
    painter.setPen(Qt::NoPen);
    paintContent(painter, rect);
}

void IslandHostView::paintContent(QPainter &, const QRectF &) {}

} // namespace norv
