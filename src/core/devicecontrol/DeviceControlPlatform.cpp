/*
 * Keeps one process-wide tap factory behind a mutex and hands out a single forwarding factory that
 * looks up the installed one on every call. Code can therefore take tapFactory() before install()
 * runs, and a later install or replacement reaches it without any further wiring.
 */
#include "core/devicecontrol/DeviceControlPlatform.h"

#include <mutex>

namespace norv {

namespace {

std::mutex installedMutex;
// Replaced under installedMutex; installed() copies the shared_ptr under the lock, so a concurrent
// replacement cannot free the factory while a forwarded call is still using it.
std::shared_ptr<InputEventTapFactory> installedTaps;

std::shared_ptr<InputEventTapFactory> installed()
{
    std::lock_guard lock(installedMutex);
    return installedTaps;
}

class ForwardingTapFactory final : public InputEventTapFactory
{
public:
    std::unique_ptr<InputEventTap> createTap() override
    {
        const auto taps = installed();
        // With nothing installed this yields nullptr, which the lock runner reports as having no
        // input device backend.
        return taps ? taps->createTap() : nullptr;
    }
    QList<InputDeviceInfo> listDevices() override
    {
        const auto taps = installed();
        return taps ? taps->listDevices() : QList<InputDeviceInfo>{};
    }
};

} // namespace

void DeviceControlPlatform::install(std::shared_ptr<InputEventTapFactory> taps)
{
    std::lock_guard lock(installedMutex);
    installedTaps = std::move(taps);
}

std::shared_ptr<InputEventTapFactory> DeviceControlPlatform::tapFactory()
{
    // One forwarding instance for the whole process, created on the first call and shared by every
    // caller.
    static const auto forwarding = std::make_shared<ForwardingTapFactory>();
    return forwarding;
}

} // namespace norv
