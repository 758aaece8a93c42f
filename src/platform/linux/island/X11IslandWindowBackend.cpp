/*
 * Drives the island's QWindow on X11. Geometry goes through QWindow; the click-through and clip
 * shapes go through SHAPE requests, and blur goes through a window property. Each X request is
 * sent on Qt's xcb connection and flushed at once. The constructor creates the native window
 * first, so winId() names a real X window; it then checks for SHAPE and interns the blur atom.
 * Without a connection, SHAPE or that atom, the matching setters do nothing. Compositor presence
 * is read from the shared X11IslandEnvironment, whose compositorChanged signal is forwarded
 * unchanged.
 */
#include "platform/linux/island/X11IslandWindowBackend.h"

#include "core/base/NorvLogger.h"
#include "platform/linux/island/X11IslandEnvironment.h"

#include <QGuiApplication>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace norv {

X11IslandWindowBackend::X11IslandWindowBackend(QWindow &window, X11IslandEnvironment &environment,
                                               QObject *parent)
    : IslandWindowBackend(parent)
    , m_window(&window)
    , m_environment(environment)
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    m_connection = x11 ? x11->connection() : nullptr;
    // The native window is created even without an X connection, so winId() later refers to an
    // existing window.
    window.create();
    if (m_connection) {
        const xcb_query_extension_reply_t *shape =
            xcb_get_extension_data(m_connection, &xcb_shape_id);
        m_shapeAvailable = shape && shape->present;
        if (!m_shapeAvailable)
            qCWarning(NorvLogger::log(NorvLogCategory::island),
                      "The X server has no SHAPE extension: the island takes every click");
        const QByteArray name = QByteArrayLiteral("_KDE_NET_WM_BLUR_BEHIND_REGION");
        xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
            m_connection,
            xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(name.size()), name.constData()),
            nullptr);
        // Without a reply, m_blurAtom stays 0 (XCB_ATOM_NONE) and setBlurRegion does nothing.
        if (atom) {
            m_blurAtom = atom->atom;
            free(atom);
        }
    }
    connect(&environment, &X11IslandEnvironment::compositorChanged, this,
            &IslandWindowBackend::compositorChanged);
}

void X11IslandWindowBackend::setFrame(const QRect &frame, qreal devicePixelRatio)
{
    if (!m_window)
        return;
    // A ratio of zero or less counts as 1, so the division never divides by zero.
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    // Example: a 300x60 device-pixel frame at ratio 1.5 becomes 200x40 logical pixels; std::lround
    // rounds halves away from zero, and sizes are kept at least 1.
    const auto scaled = [ratio](int v) { return static_cast<int>(std::lround(v / ratio)); };
    m_window->setGeometry(scaled(frame.x()), scaled(frame.y()), std::max(1, scaled(frame.width())),
                          std::max(1, scaled(frame.height())));
}

void X11IslandWindowBackend::setInputRegion(const QList<QRect> &region)
{
    // The input shape is never reset: an empty list sets an empty input shape, so every click
    // falls through.
    setShape(XCB_SHAPE_SK_INPUT, region, false);
}

void X11IslandWindowBackend::setBoundingRegion(const QList<QRect> &region)
{
    // For the bounding shape, an empty list removes the shape and restores the full window rather
    // than hiding it.
    setShape(XCB_SHAPE_SK_BOUNDING, region, region.isEmpty());
}

void X11IslandWindowBackend::setShape(int kind, const QList<QRect> &region, bool reset)
{
    if (!m_window || !m_connection || !m_shapeAvailable)
        return;
    const auto window = static_cast<xcb_window_t>(m_window->winId());
    if (reset) {
        // SET with no mask pixmap removes this kind of shape.
        xcb_shape_mask(m_connection, XCB_SHAPE_SO_SET, static_cast<xcb_shape_kind_t>(kind), window,
                       0, 0, XCB_NONE);
    } else {
        std::vector<xcb_rectangle_t> rects;
        rects.reserve(static_cast<size_t>(region.size()));
        // Example: a rectangle at x 40000 with width 0 is sent at x 32767 with width 1.
        for (const QRect &r : region) {
            // xcb carries positions as signed and sizes as unsigned 16-bit values.
            rects.push_back(
                xcb_rectangle_t{static_cast<int16_t>(std::clamp(r.x(), -32768, 32767)),
                                static_cast<int16_t>(std::clamp(r.y(), -32768, 32767)),
                                static_cast<uint16_t>(std::clamp(r.width(), 1, 65535)),
                                static_cast<uint16_t>(std::clamp(r.height(), 1, 65535))});
        }
        // SO_SET replaces the whole shape of this kind with these rectangles at offset 0,0.
        xcb_shape_rectangles(m_connection, XCB_SHAPE_SO_SET, static_cast<xcb_shape_kind_t>(kind),
                             XCB_CLIP_ORDERING_UNSORTED, window, 0, 0,
                             static_cast<uint32_t>(rects.size()), rects.data());
    }
    // The flush sends the request now instead of waiting for Qt's next flush.
    xcb_flush(m_connection);
}

void X11IslandWindowBackend::setBlurRegion(const QList<QRect> &region)
{
    if (!m_window || !m_connection || m_blurAtom == XCB_ATOM_NONE)
        return;
    const auto window = static_cast<xcb_window_t>(m_window->winId());
    // An empty list deletes the property rather than writing zero rectangles.
    if (region.isEmpty()) {
        xcb_delete_property(m_connection, window, m_blurAtom);
    } else {
        std::vector<uint32_t> values;
        values.reserve(static_cast<size_t>(region.size()) * 4);
        for (const QRect &r : region) {
            // The property is CARDINAL, so it cannot hold negative values: QRect(-5, 10, 0, 20) is
            // written as 0, 10, 1, 20.
            values.push_back(static_cast<uint32_t>(std::max(0, r.x())));
            values.push_back(static_cast<uint32_t>(std::max(0, r.y())));
            values.push_back(static_cast<uint32_t>(std::max(1, r.width())));
            values.push_back(static_cast<uint32_t>(std::max(1, r.height())));
        }
        // The format is 32-bit with four values per rectangle, and REPLACE overwrites the previous
        // region.
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, m_blurAtom,
                            XCB_ATOM_CARDINAL, 32, static_cast<uint32_t>(values.size()),
                            values.data());
    }
    xcb_flush(m_connection);
}

void X11IslandWindowBackend::raise()
{
    if (m_window)
        m_window->raise();
}

void X11IslandWindowBackend::show()
{
    if (m_window)
        m_window->show();
}

void X11IslandWindowBackend::hide()
{
    if (m_window)
        m_window->hide();
}

bool X11IslandWindowBackend::compositorPresent() const
{
    // This reads the environment's cached state and makes no server round trip.
    return m_environment.compositorPresent();
}

} // namespace norv
