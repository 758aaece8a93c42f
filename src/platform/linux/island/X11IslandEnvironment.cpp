/*
 * Follows the X server state the island cares about over Qt's own xcb connection. The constructor
 * finds the root window of the DISPLAY screen, interns the compositor selection atom and two root
 * property atoms, adds PropertyChange to the root's event mask, and asks XFixes for
 * selection-owner events. It then reads the current owner once and installs itself as a native
 * event filter. From then on, nativeEventFilter turns root property notifies and XFixes selection
 * notifies into signals. Without an X connection or a matching screen, m_connection stays null and
 * nothing is watched or filtered.
 */
#include "platform/linux/island/X11IslandEnvironment.h"

#include "core/base/NorvLogger.h"

#include <QGuiApplication>
#include <QRegularExpression>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <cstdlib>
#include <memory>

namespace norv {

namespace {

// only_if_exists is 0, so the atom is created if the server lacks it. A missing reply yields
// XCB_ATOM_NONE, which queryCompositor takes as nothing to ask. xcb allocates the reply with
// malloc, hence std::free.
std::uint32_t internAtom(xcb_connection_t *connection, const QByteArray &name)
{
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.constData());
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : static_cast<std::uint32_t>(XCB_ATOM_NONE);
}

/** The screen number of DISPLAY (":0.1" → 1); 0 when it names none. */
int displayScreenNumber()
{
    const QString display = qEnvironmentVariable("DISPLAY");
    // Takes the screen after the dot at the end of DISPLAY, e.g. "host:10.2" gives 2. The pattern
    // is static, so it is compiled once.
    static const QRegularExpression pattern(QStringLiteral(R"(:\d+\.(\d+)$)"));
    const QRegularExpressionMatch match = pattern.match(display);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

} // namespace

X11IslandEnvironment::X11IslandEnvironment(QObject *parent)
    : QObject(parent)
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    m_connection = x11->connection();

    const int screenNumber = displayScreenNumber();
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    // If DISPLAY names a screen the server does not have, the walk ends with it.rem at 0 and the
    // object stays inactive below.
    for (int i = 0; it.rem && i < screenNumber; ++i)
        xcb_screen_next(&it);
    if (!it.rem) {
        m_connection = nullptr;
        return;
    }
    m_root = it.data->root;
    // The selection name depends on the screen, e.g. screen 1 gives "_NET_WM_CM_S1".
    m_compositorAtom = internAtom(m_connection, "_NET_WM_CM_S" + QByteArray::number(screenNumber));
    m_currentDesktopAtom = internAtom(m_connection, "_NET_CURRENT_DESKTOP");
    m_activeWindowAtom = internAtom(m_connection, "_NET_ACTIVE_WINDOW");

    // Root property changes, added to whatever Qt already listens to there.
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
        xcb_get_window_attributes_reply(m_connection,
                                        xcb_get_window_attributes(m_connection, m_root), nullptr),
        &std::free);
    // CW_EVENT_MASK replaces this client's mask on the root, so the mask Qt already set is ORed in
    // rather than dropped.
    const std::uint32_t mask =
        (attributes ? attributes->your_event_mask : 0) | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);

    const xcb_query_extension_reply_t *xfixes =
        xcb_get_extension_data(m_connection, &xcb_xfixes_id);
    if (xfixes && xfixes->present) {
        // The version query is made before any other XFixes request; its reply is only waited for
        // and freed.
        std::free(xcb_xfixes_query_version_reply(
            m_connection, xcb_xfixes_query_version(m_connection, 5, 0), nullptr));
        // XFixes event codes are offset by first_event. Without XFixes the value stays -1, which
        // turns off the selection branch of the filter.
        m_xfixesFirstEvent = xfixes->first_event;
        xcb_xfixes_select_selection_input(
            m_connection, m_root, m_compositorAtom,
            XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    } else {
        qCWarning(NorvLogger::log(NorvLogCategory::island),
                  "XFixes is missing: compositor changes are not followed");
    }
    xcb_flush(m_connection);
    // The owner is read after selection input is chosen, so any change after this read arrives as
    // an event.
    m_compositor = queryCompositor();
    // The filter is installed only on this success path; the destructor removes it under the same
    // m_connection test.
    qGuiApp->installNativeEventFilter(this);
}

X11IslandEnvironment::~X11IslandEnvironment()
{
    if (m_connection && qGuiApp)
        qGuiApp->removeNativeEventFilter(this);
}

bool X11IslandEnvironment::queryCompositor() const
{
    if (!m_connection || m_compositorAtom == XCB_ATOM_NONE)
        return false;
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> reply(
        xcb_get_selection_owner_reply(
            m_connection, xcb_get_selection_owner(m_connection, m_compositorAtom), nullptr),
        &std::free);
    return reply && reply->owner != XCB_WINDOW_NONE;
}

bool X11IslandEnvironment::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (!m_connection || eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // Clearing bit 0x80, which marks events delivered through SendEvent, lets those events match
    // as well.
    const int type = event->response_type & 0x7f;
    if (type == XCB_PROPERTY_NOTIFY) {
        const auto *property = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        if (property->window != m_root)
            return false;
        if (property->atom == m_currentDesktopAtom)
            emit currentDesktopChanged();
        else if (property->atom == m_activeWindowAtom)
            emit activeWindowChanged();
    } else if (m_xfixesFirstEvent >= 0 &&
               type == m_xfixesFirstEvent + XCB_XFIXES_SELECTION_NOTIFY) {
        const auto *selection =
            reinterpret_cast<const xcb_xfixes_selection_notify_event_t *>(event);
        if (selection->selection != m_compositorAtom)
            return false;
        // A destroyed owner window, a closed owner client, or an owner set to none all count as no
        // compositor.
        const bool present = selection->subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER &&
                             selection->owner != XCB_WINDOW_NONE;
        // The signal fires only when presence flips, so a new manager taking over from an old one
        // emits nothing.
        if (present != m_compositor) {
            m_compositor = present;
            emit compositorChanged(present);
        }
    }
    // Returning false always leaves every event to Qt as well.
    return false;
}

} // namespace norv
