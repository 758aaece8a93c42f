#pragma once

#include "core/island/IslandChromeStyle.h"

#include <QRectF>
#include <QWidget>

class QPainter;
class QVariantAnimation;

namespace norv {

/**
 * The root of the island's drawing: the chrome (coloured or tinted-glass background in its clip
 * shape) at a rectangle of the panel, moved and resized with the island's spring. It fills its
 * parent, the hosting view, and takes no input of its own (the hosting view handles the pointer).
 * The content of each mode is drawn on top of this chrome by the presentation layer.
 * Main thread.
 */
class IslandHostView : public QWidget
{
    Q_OBJECT

public:
    explicit IslandHostView(QWidget *parent = nullptr);

    /** Draws `style` at `rect` (widget coordinates, points) at once, ending any animation. */
    void setChrome(const QRectF &rect, const IslandChromeStyle &style);
    /** Moves the chrome from where it is now to `rect` over `durationMs` along the spring
     *  curve, with `style` from the first frame; a duration of 0 or less is setChrome(). */
    void animateChrome(const QRectF &rect, const IslandChromeStyle &style, int durationMs);
    /** Moves the drawn chrome by (dx, dy) without animating, when the window under it moved by
     *  the opposite amount, so it stays put on screen. Also shifts a running animation. */
    void translateChrome(qreal dx, qreal dy);
    /** Jumps a running animation to its end (emits animationFinished()). */
    void finishAnimation();

    QRectF chromeRect() const { return m_chromeRect; }
    QRectF targetChromeRect() const { return m_targetRect; }
    const IslandChromeStyle &chromeStyle() const { return m_style; }
    bool isAnimating() const;
    /** The running animation, for tests that place it at a given instant; null when idle. */
    QVariantAnimation *animation() const { return m_animation; }

signals:
    /** The chrome's rectangle changed (every animation frame too). */
    void chromeRectChanged(const QRectF &rect);
    /** A chrome animation reached its end (or was finished early). */
    void animationFinished();

protected:
    void paintEvent(QPaintEvent *event) override;
    /** The part of the chrome rectangle the background fills (all of it here). */
    virtual QRectF cardRect() const { return m_chromeRect; }
    /** Draws on top of the chrome; `card` is cardRect(). Nothing here. */
    virtual void paintContent(QPainter &painter, const QRectF &card);

private:
    void setChromeRect(const QRectF &rect);
    void stopAnimation();

    IslandChromeStyle m_style;
    QRectF m_chromeRect;
    QRectF m_startRect;
    QRectF m_targetRect;
    QVariantAnimation *m_animation = nullptr;
};

} // namespace norv
