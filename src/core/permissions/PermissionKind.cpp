/*
 * Builds text keys and help anchors from a PermissionKind. The keys are built from toString(kind),
 * so renaming an enumerator changes the keys that are looked up.
 */
#include "core/permissions/PermissionKind.h"

namespace norv {

QString permissionTitleKey(PermissionKind kind)
{
    return QStringLiteral("permissions.kind.") + toString(kind) + QStringLiteral(".title");
}

QString permissionPurposeKey(PermissionKind kind)
{
    return QStringLiteral("permissions.kind.") + toString(kind) + QStringLiteral(".purpose");
}

QString permissionHelpAnchor(PermissionKind kind)
{
    switch (kind) {
    case PermissionKind::accessibility:
        return QStringLiteral("accessibility");
    case PermissionKind::inputMonitoring:
        return QStringLiteral("input-monitoring");
    case PermissionKind::notifications:
        return QStringLiteral("notifications");
    case PermissionKind::fullDiskAccess:
        return QStringLiteral("full-disk-access");
    }
    // Reached only for a value outside the four enumerators, which gets an empty anchor.
    return {};
}

} // namespace norv
