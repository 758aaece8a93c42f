#include "core/devicecontrol/DeviceControlPlatform.h"

#include <mutex>

namespace norv {

namespace {

std::mutex installedMutex;
std::shared_ptr<InputEventTapFactory> installedTaps;
std::shared_ptr<CommandKeyState> installedCommandKey;

class ForwardingTapFactory final : public InputEventTapFactory
{
public:
    std::unique_ptr<InputEventTap> createTap() override
    {
        std::shared_ptr<InputEventTapFactory> taps;
        {
            std::lock_guard lock(installedMutex);
            taps = installedTaps;
        }
        return taps ? taps->createTap() : nullptr;
    }
};

class ForwardingCommandKeyState final : public CommandKeyState
{
public:
    bool isCommandKeyDown() override
    {
        std::shared_ptr<CommandKeyState> state;
        {
            std::lock_guard lock(installedMutex);
            state = installedCommandKey;
        }
        return state && state->isCommandKeyDown();
    }
};

} // namespace

void DeviceControlPlatform::install(std::shared_ptr<InputEventTapFactory> taps,
                                    std::shared_ptr<CommandKeyState> commandKey)
{
    std::lock_guard lock(installedMutex);
    installedTaps = std::move(taps);
    installedCommandKey = std::move(commandKey);
}

std::shared_ptr<InputEventTapFactory> DeviceControlPlatform::tapFactory()
{
    static const auto forwarding = std::make_shared<ForwardingTapFactory>();
    return forwarding;
}

CommandKeyState &DeviceControlPlatform::commandKeyState()
{
    static ForwardingCommandKeyState forwarding;
    return forwarding;
}

} // namespace norv
