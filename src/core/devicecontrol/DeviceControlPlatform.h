#pragma once

#include "core/devicecontrol/InputEventTap.h"

#include <memory>

namespace norv {

/**
 * Where the application installs the platform's input devices for the shared input lock. The
 * factory returned forwards to whatever is installed at the time of each call: before anything
 * is installed no tap can be made (a lock ends as unavailable) and no device is listed.
 */
class DeviceControlPlatform
{
public:
    static void install(std::shared_ptr<InputEventTapFactory> taps);
    static std::shared_ptr<InputEventTapFactory> tapFactory();
};

} // namespace norv
