#pragma once

#include "core/shortcuts/HotKeyBackend.h"

#include <QProcessEnvironment>

#include <memory>

namespace norv {

/**
 * The hot-key service of this session: the desktop portal in a Wayland session (an X grab
 * under XWayland only sees keys while an X window has the focus), X key grabs in an X11
 * session, and a service that registers nothing (logged plainly) when there is neither.
 */
std::unique_ptr<HotKeyBackend> createHotKeyBackend(
    const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());

} // namespace norv
