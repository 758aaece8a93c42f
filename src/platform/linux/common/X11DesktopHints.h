#pragma once

class QWindow;

namespace norv {

/** Window-manager hints Qt has no flag for, written on Qt's own X11 connection. */
namespace X11DesktopHints {

/**
 * Keeps `window` on every virtual desktop and out of the taskbar and pager: each time it is
 * about to be mapped, sets _NET_WM_DESKTOP to 0xFFFFFFFF and adds the STICKY, SKIP_TASKBAR and
 * SKIP_PAGER states (a window manager drops both properties when a window is withdrawn, so they
 * are written before every show; Qt merges its own states with ours). Does nothing outside X11
 * or for a null window.
 */
void keepOnEveryDesktop(QWindow *window);

} // namespace X11DesktopHints
} // namespace norv
