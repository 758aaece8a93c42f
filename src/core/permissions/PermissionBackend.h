#pragma once

#include "core/permissions/PermissionKind.h"

namespace norv {

/**
 * The platform's answers about the two input permissions and its ways to grant access. Every
 * answer is taken from the system at the moment of the call; nothing is cached. Main thread,
 * except the two checks, which any thread may call.
 */
class PermissionBackend
{
public:
    virtual ~PermissionBackend() = default;

    /** Whether this process may create virtual input devices (shown as Accessibility). */
    virtual bool accessibilityGranted() const = 0;
    /** Whether this process may read the keyboards and pointing devices (Input Monitoring). */
    virtual bool inputMonitoringGranted() const = 0;
    /** The system's own way of asking for accessibility, where it has one. */
    virtual void promptAccessibility() = 0;
    /** The system's own way of asking for input monitoring, where it has one. */
    virtual void requestInputMonitoring() = 0;
    /** Opens the place where the user grants `kind`; an unopenable place is ignored. */
    virtual void openSettings(PermissionKind kind) = 0;
};

} // namespace norv
