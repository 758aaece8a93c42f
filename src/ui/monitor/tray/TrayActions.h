#pragma once

#include "core/common/NorvDestination.h"

#include <functional>
#include <optional>

namespace norv {

/** What the tray's popover can ask of the application; an unset action does nothing. */
struct TrayActions
{
    /** Brings the main window forward, at the destination when one is given. */
    std::function<void(std::optional<NorvDestination>)> openMainWindow;
    /** Ends the application (the termination steps run). */
    std::function<void()> quit;
};

} // namespace norv
