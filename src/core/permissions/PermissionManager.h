#pragma once

#include "core/permissions/PermissionKind.h"
#include "core/permissions/PermissionStatus.h"

namespace norv {

class PermissionBackend;

/**
 * Answers whether a permission is granted, asks for it and opens the place where it is granted.
 * Keeps no state of its own: every answer comes from the backend at the moment of the call.
 * Main thread.
 */
class PermissionManager
{
public:
    explicit PermissionManager(PermissionBackend &backend);

    /** granted/denied for the two input permissions; unknown for the other two. */
    PermissionStatus status(PermissionKind kind) const;
    /** Both accessibility and input monitoring are granted. */
    bool deviceControlPermissionsSatisfied() const;
    /**
     * notifications, fullDiskAccess: opens their settings. inputMonitoring: asks the system
     * when not granted. accessibility: nothing when granted; else the system prompt when
     * `promptAccessibility`, or its settings otherwise.
     */
    void requestIfNeeded(PermissionKind kind, bool promptAccessibility);
    void openSettings(PermissionKind kind);
    /** Opens at most one place: accessibility's when missing, else input monitoring's when
     *  missing, else nothing. */
    void openDeviceControlSettings();

private:
    PermissionBackend &m_backend;
};

} // namespace norv
