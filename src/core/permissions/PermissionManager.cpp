/*
 * Maps permission questions and requests onto the backend, asking the system again on every call.
 * Only accessibility and input monitoring have checks. Notifications and full disk access
 * therefore report unknown, and a request for them goes straight to their settings.
 */
#include "core/permissions/PermissionManager.h"

#include "core/permissions/PermissionBackend.h"

namespace norv {

PermissionManager::PermissionManager(PermissionBackend &backend)
    : m_backend(backend)
{}

PermissionStatus PermissionManager::status(PermissionKind kind) const
{
    switch (kind) {
    case PermissionKind::accessibility:
        return m_backend.accessibilityGranted() ? PermissionStatus::granted
                                                : PermissionStatus::denied;
    case PermissionKind::inputMonitoring:
        return m_backend.inputMonitoringGranted() ? PermissionStatus::granted
                                                  : PermissionStatus::denied;
    case PermissionKind::notifications:
    case PermissionKind::fullDiskAccess:
        // The two unchecked kinds fall through to unknown; they are never reported as granted or
        // denied.
        break;
    }
    return PermissionStatus::unknown;
}

bool PermissionManager::deviceControlPermissionsSatisfied() const
{
    // Short-circuits, so input monitoring is not queried when accessibility is missing.
    return m_backend.accessibilityGranted() && m_backend.inputMonitoringGranted();
}

void PermissionManager::requestIfNeeded(PermissionKind kind, bool promptAccessibility)
{
    switch (kind) {
    case PermissionKind::notifications:
    case PermissionKind::fullDiskAccess:
        // These kinds have no check, so their settings open on every request, even when access was
        // already given.
        openSettings(kind);
        return;
    case PermissionKind::inputMonitoring:
        if (!m_backend.inputMonitoringGranted())
            m_backend.requestInputMonitoring();
        return;
    case PermissionKind::accessibility:
        if (m_backend.accessibilityGranted())
            return;
        // Whether to use the system prompt or the settings page is the caller's choice;
        // inputMonitoring has no such choice.
        if (promptAccessibility)
            m_backend.promptAccessibility();
        else
            openSettings(kind);
        return;
    }
}

void PermissionManager::openSettings(PermissionKind kind)
{
    m_backend.openSettings(kind);
}

void PermissionManager::openDeviceControlSettings()
{
    // Checking accessibility first means that when both are missing, only accessibility's place
    // opens; input monitoring's opens on a later call.
    if (!m_backend.accessibilityGranted())
        openSettings(PermissionKind::accessibility);
    else if (!m_backend.inputMonitoringGranted())
        openSettings(PermissionKind::inputMonitoring);
}

} // namespace norv
