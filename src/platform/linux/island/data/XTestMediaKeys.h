#pragma once

#include "core/island/data/media/IslandMediaTransport.h"

namespace norv {

/**
 * The media-key fallback of the transport: XTest key presses of XF86AudioPlay, XF86AudioNext
 * and XF86AudioPrev on the X server (X11 and XWayland). Without one (a native Wayland session)
 * nothing is pressed and this is logged once.
 */
class XTestMediaKeys
{
public:
    /** true when the key went to an X server. */
    static bool press(MediaCommand command);
};

} // namespace norv
