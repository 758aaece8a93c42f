#pragma once

#include <QList>
#include <QObject>
#include <QRect>

namespace norv {

/**
 * The island's window as the controller drives it, without knowing the window system: X11 (an
 * override-redirect window with XShape regions) in the product, a recording fake in tests.
 *
 * Frames are in device pixels of the global desktop (Qt's top-left origin); regions are lists of
 * rectangles in window-local device pixels. Callers never pass a width or height below 1.
 * Main thread.
 */
class IslandWindowBackend : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    /** Moves and sizes the window; `devicePixelRatio` is that of its screen. */
    virtual void setFrame(const QRect &frame, qreal devicePixelRatio) = 0;
    /** The pointer reaches the window only inside `region`; elsewhere it falls through to the
     *  windows beneath. The drawing is not clipped. */
    virtual void setInputRegion(const QList<QRect> &region) = 0;
    /** The window's visible shape (which also limits input); an empty list shows the whole
     *  window. Used where no compositor blends transparent pixels. */
    virtual void setBoundingRegion(const QList<QRect> &region) = 0;
    /** Asks the compositor to blur what lies beneath `region` (the chrome's clip shape, for the
     *  glass look); an empty list removes the request. Window systems without blur-behind
     *  ignore it. */
    virtual void setBlurRegion(const QList<QRect> &region) { Q_UNUSED(region); }
    /** Puts the window above the others without focusing it. */
    virtual void raise() = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    /** A compositing manager blends translucent pixels with what lies beneath. */
    virtual bool compositorPresent() const = 0;

signals:
    /** A compositing manager started or stopped. */
    void compositorChanged(bool present);
};

} // namespace norv
