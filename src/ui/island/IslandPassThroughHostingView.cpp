/*
 * Turns pointer events on the island's window into hover, press and click callbacks, counting only
 * points inside the interactive rectangle, and keeps the host view filling the window. Enter and
 * move events pass through reconcilePointer, leaving forces the pointer outside, and
 * setPointerInside reports only changes. A press inside the rectangle records its point; the next
 * release compares against it with isClick, then clears the record.
 */
#include "ui/island/IslandPassThroughHostingView.h"

#include "ui/island/IslandHostView.h"

#include <QEnterEvent>
#include <QMouseEvent>

namespace norv {

IslandPassThroughHostingView::IslandPassThroughHostingView(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus |
                          Qt::NoDropShadowWindowHint)
    , m_hostView(new IslandHostView(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle(QStringLiteral("Norv Island"));
    // The host view covers the whole window, and resizeEvent keeps it that way.
    m_hostView->setGeometry(rect());
}

void IslandPassThroughHostingView::setHostView(IslandHostView *view)
{
    // Replacing a view with itself is ignored; otherwise it would delete the very view it is about
    // to install.
    if (!view || view == m_hostView)
        return;
    delete m_hostView;
    m_hostView = view;
    m_hostView->setParent(this);
    m_hostView->setGeometry(rect());
    // A widget reparented into a visible parent stays hidden until it is shown.
    m_hostView->show();
}

void IslandPassThroughHostingView::reconcilePointer(std::optional<QPointF> point)
{
    setPointerInside(point && m_interactiveRect.contains(*point));
}

bool IslandPassThroughHostingView::isClick(std::optional<QPointF> press, const QPointF &release)
{
    // A release with no recorded press counts as no movement, so it is a click.
    if (!press)
        return true;
    const QPointF d = release - *press;
    // The squared distance is compared with the squared slop. A move of (3,4) is 5 points, which
    // is a click; a move of (6,0) gives 36, which is not below 36, so it is a drag.
    return d.x() * d.x() + d.y() * d.y() < kClickSlop * kClickSlop;
}

void IslandPassThroughHostingView::mousePressEvent(QMouseEvent *event)
{
    const QPointF point = event->position();
    // A press outside is left unaccepted, and no press point is recorded.
    if (!m_interactiveRect.contains(point)) {
        event->ignore();
        return;
    }
    if (onPointerDown)
        onPointerDown();
    // A press of any button is recorded, but only a left-button release can become a click.
    m_clickDownPoint = point;
    event->accept();
}

void IslandPassThroughHostingView::mouseReleaseEvent(QMouseEvent *event)
{
    const QPointF point = event->position();
    const bool click = event->button() == Qt::LeftButton && m_interactiveRect.contains(point) &&
                       isClick(m_clickDownPoint, point);
    // The record is cleared before the callback, so each press yields at most one click and the
    // handler sees no leftover press.
    m_clickDownPoint.reset();
    event->accept();
    if (click && onIslandClick)
        onIslandClick();
}

void IslandPassThroughHostingView::mouseMoveEvent(QMouseEvent *event)
{
    reconcilePointer(event->position());
    QWidget::mouseMoveEvent(event);
}

void IslandPassThroughHostingView::enterEvent(QEnterEvent *event)
{
    reconcilePointer(event->position());
    QWidget::enterEvent(event);
}

void IslandPassThroughHostingView::leaveEvent(QEvent *event)
{
    setPointerInside(false);
    QWidget::leaveEvent(event);
}

void IslandPassThroughHostingView::resizeEvent(QResizeEvent *event)
{
    m_hostView->setGeometry(rect());
    QWidget::resizeEvent(event);
}

void IslandPassThroughHostingView::setPointerInside(bool inside)
{
    // A repeated state is dropped, so onPointerHover fires only on a change.
    if (inside == m_pointerInside)
        return;
    m_pointerInside = inside;
    if (onPointerHover)
        onPointerHover(inside);
}

} // namespace norv
