/*
 * Sends one synthetic media-key press and release to the X server named by the environment,
 * opening and closing a fresh display connection on every call.
 */
#include "platform/linux/island/data/XTestMediaKeys.h"

#include "core/base/NorvLogger.h"

#include <X11/XF86keysym.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <atomic>

namespace norv {

bool XTestMediaKeys::press(MediaCommand command)
{
    // Static across calls, so a missing display is logged only on the first failure; exchange
    // keeps that true when several threads fail at once.
    static std::atomic<bool> loggedMissing{false};
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        if (!loggedMissing.exchange(true))
            qCInfo(NorvLogger::log(NorvLogCategory::island))
                << "No X server for media keys; transport falls back to nothing";
        return false;
    }
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    bool sent = false;
    if (XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) {
        // Play is the default: every command other than nextTrack and previousTrack presses the
        // play key.
        KeySym sym = XF86XK_AudioPlay;
        if (command == MediaCommand::nextTrack)
            sym = XF86XK_AudioNext;
        else if (command == MediaCommand::previousTrack)
            sym = XF86XK_AudioPrev;
        const KeyCode code = XKeysymToKeycode(display, sym);
        // A keysym with no key in the current keymap maps to 0; then nothing is sent and false is
        // returned.
        if (code != 0) {
            XTestFakeKeyEvent(display, code, True, CurrentTime);
            XTestFakeKeyEvent(display, code, False, CurrentTime);
            XFlush(display);
            sent = true;
        }
    }
    XCloseDisplay(display);
    return sent;
}

} // namespace norv
