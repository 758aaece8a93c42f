#pragma once

#include "core/devicecontrol/InputEventTap.h"

#include <memory>

namespace norv {

/**
 * Where the application installs the platform's input devices for the shared input lock. The
 * objects returned forward to whatever is installed at the time of each call: before anything
 * is installed no tap can be made (a lock ends as unavailable) and Command is never down.
 */
class DeviceControlPlatform
{
public:
    static void install(std::shared_ptr<InputEventTapFactory> taps,
                        std::shared_ptr<CommandKeyState> commandKey);
    static std::shared_ptr<InputEventTapFactory> tapFactory();
    static CommandKeyState &commandKeyState();
};

} // namespace norv
