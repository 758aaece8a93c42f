#pragma once

#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <optional>

namespace norv {

class IslandHostView;

/**
 * The island's window: a frameless, translucent, always-on-top tool window that bypasses the
 * window manager on X11 (override-redirect: it floats over full-screen windows, is on every
 * desktop and never takes the keyboard focus). It hosts the IslandHostView and turns the pointer
 * into hover and click reports for the controller.
 *
 * Only `interactiveRect` (points, widget coordinates) takes the pointer: the window backend sets
 * the window's input region to it, and a press outside it is ignored here as well.
 *
 * - Hover: entering or moving inside the rectangle reports inside, leaving it (or the window)
 *   reports outside, each only when it differs from `pointerInside`.
 * - Click: a primary-button release inside the rectangle whose pointer moved less than
 *   kClickSlop points since the press (no recorded press counts as no movement).
 * Main thread.
 */
class IslandPassThroughHostingView : public QWidget
{
    Q_OBJECT

public:
    /** A release farther than this many points from its press is a drag, not a click. */
    static constexpr double kClickSlop = 6;

    explicit IslandPassThroughHostingView(QWidget *parent = nullptr);

    IslandHostView *hostView() const { return m_hostView; }
    /** Puts `view` (taken over, reparented) in place of the current host view, which is
     *  deleted; null keeps the current one. */
    void setHostView(IslandHostView *view);

    QRectF interactiveRect() const { return m_interactiveRect; }
    /** Replaces the hit area; the caller re-checks the pointer afterwards. */
    void setInteractiveRect(const QRectF &rect) { m_interactiveRect = rect; }

    std::function<void(bool)> onPointerHover;
    std::function<void()> onIslandClick;
    /** A press inside the hit area (the controller raises the island). */
    std::function<void()> onPointerDown;

    std::optional<QPointF> clickDownPoint() const { return m_clickDownPoint; }
    bool pointerInside() const { return m_pointerInside; }

    /** Applies the inside/changed rule to a pointer at `point` (widget coordinates), or to a
     *  pointer known to be outside the window when none. */
    void reconcilePointer(std::optional<QPointF> point);

    /** Whether a release at `release` after a press at `press` is a click. */
    static bool isClick(std::optional<QPointF> press, const QPointF &release);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setPointerInside(bool inside);

    IslandHostView *m_hostView = nullptr;
    QRectF m_interactiveRect;
    std::optional<QPointF> m_clickDownPoint;
    bool m_pointerInside = false;
};

} // namespace norv
