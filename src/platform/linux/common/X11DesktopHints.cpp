/*
 * Keeps a window, on X11 only, on every virtual desktop and out of the taskbar and pager.
 * keepOnEveryDesktop installs a ShowHintWriter event filter owned by the window. On each Show
 * event the filter interns the window-manager atoms on Qt's own xcb connection, writes the
 * properties onto the window's native id and flushes them to the server.
 */
#include "platform/linux/common/X11DesktopHints.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <array>
#include <cstdlib>
#include <cstring>

namespace norv {
namespace {

xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    // xcb replies are allocated with malloc and owned by the caller, so they are released with
    // free.
    std::free(reply);
    return atom;
}

xcb_connection_t *x11Connection()
{
    if (!qGuiApp)
        return nullptr;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

void writeHints(xcb_connection_t *connection, xcb_window_t window)
{
    const std::uint32_t everyDesktop = 0xFFFFFFFFu;
    const xcb_atom_t desktop = internAtom(connection, "_NET_WM_DESKTOP");
    if (desktop != XCB_ATOM_NONE)
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, desktop, XCB_ATOM_CARDINAL,
                            32, 1, &everyDesktop);
    const xcb_atom_t state = internAtom(connection, "_NET_WM_STATE");
    const std::array<xcb_atom_t, 3> states = {internAtom(connection, "_NET_WM_STATE_STICKY"),
                                              internAtom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                                              internAtom(connection, "_NET_WM_STATE_SKIP_PAGER")};
    // APPEND adds the three states after whatever Qt has already set instead of replacing them.
    if (state != XCB_ATOM_NONE)
        xcb_change_property(connection, XCB_PROP_MODE_APPEND, window, state, XCB_ATOM_ATOM, 32,
                            static_cast<std::uint32_t>(states.size()), states.data());
    // Sends the queued requests now rather than leaving them in xcb's output buffer.
    xcb_flush(connection);
}

// Qt sends the show event to a QWindow before its platform window is mapped, which is when
// a window manager reads these properties.
class ShowHintWriter : public QObject
{
public:
    explicit ShowHintWriter(QWindow *window)
        : QObject(window)
    {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            // This filter is only installed on the QWindow given to keepOnEveryDesktop, so the
            // cast holds.
            auto *window = static_cast<QWindow *>(watched);
            if (xcb_connection_t *connection = x11Connection())
                writeHints(connection, static_cast<xcb_window_t>(window->winId()));
        }
        // Returning false lets the Show event carry on to the window.
        return false;
    }
};

} // namespace

void X11DesktopHints::keepOnEveryDesktop(QWindow *window)
{
    if (!window || !x11Connection())
        return;
    // The filter is a child of the window and is destroyed with it; each call installs one more
    // filter.
    window->installEventFilter(new ShowHintWriter(window));
}

} // namespace norv
