/*
 * Keeps one process-wide installed backend behind a mutex. shared() always returns the same
 * forwarding object, so callers can keep a reference while install() sets or replaces the real
 * backend later. Each forwarded call copies the shared_ptr under the lock and then calls it
 * outside the lock, so a concurrent install cannot destroy the backend during a call. Until a
 * backend is installed, both checks answer false and the request and open calls do nothing.
 */
#include "core/permissions/PermissionBackend.h"

#include <mutex>

namespace norv {

namespace {

std::mutex installedMutex;
std::shared_ptr<PermissionBackend> installedBackend;

std::shared_ptr<PermissionBackend> installed()
{
    std::lock_guard lock(installedMutex);
    return installedBackend;
}

// Forwards each call to the installed backend, so a service created before the app installs
// the platform still sees the real answers once it has.
class ForwardingPermissionBackend final : public PermissionBackend
{
public:
    bool accessibilityGranted() const override
    {
        const auto backend = installed();
        return backend && backend->accessibilityGranted();
    }
    bool inputMonitoringGranted() const override
    {
        const auto backend = installed();
        return backend && backend->inputMonitoringGranted();
    }
    void promptAccessibility() override
    {
        if (const auto backend = installed())
            backend->promptAccessibility();
    }
    void requestInputMonitoring() override
    {
        if (const auto backend = installed())
            backend->requestInputMonitoring();
    }
    void openSettings(PermissionKind kind) override
    {
        if (const auto backend = installed())
            backend->openSettings(kind);
    }
};

} // namespace

PermissionBackend &PermissionBackend::shared()
{
    // A function-local static is built once, on first use, and lives until the program exits, so
    // the returned reference never dangles.
    static ForwardingPermissionBackend forwarding;
    return forwarding;
}

void PermissionBackend::install(std::shared_ptr<PermissionBackend> backend)
{
    std::lock_guard lock(installedMutex);
    installedBackend = std::move(backend);
}

} // namespace norv
