#include "core/permissions/PermissionKind.h"

namespace norv {

QString permissionTitle(PermissionKind kind)
{
    switch (kind) {
    case PermissionKind::accessibility:
        return QStringLiteral("Accessibility");
    case PermissionKind::inputMonitoring:
        return QStringLiteral("Input Monitoring");
    case PermissionKind::notifications:
        return QStringLiteral("Notifications");
    case PermissionKind::fullDiskAccess:
        return QStringLiteral("Full Disk Access");
    }
    return {};
}

QString permissionRussianTitle(PermissionKind kind)
{
    switch (kind) {
    case PermissionKind::accessibility:
        return QStringLiteral("Универсальный доступ");
    case PermissionKind::inputMonitoring:
        return QStringLiteral("Мониторинг ввода");
    case PermissionKind::notifications:
        return QStringLiteral("Уведомления");
    case PermissionKind::fullDiskAccess:
        return QStringLiteral("Полный доступ к диску");
    }
    return {};
}

QString permissionDisplayTitle(PermissionKind kind, const QLocale &locale)
{
    return locale.name().startsWith(QLatin1String("ru")) ? permissionRussianTitle(kind)
                                                         : permissionTitle(kind);
}

QString permissionPurpose(PermissionKind kind)
{
    switch (kind) {
    case PermissionKind::accessibility:
        return QStringLiteral(
            "Required for Device Control event filtering and emergency unlock detection.");
    case PermissionKind::inputMonitoring:
        return QStringLiteral("Required to monitor keyboard events for Device Control.");
    case PermissionKind::notifications:
        return QStringLiteral("Optional alerts for cleanup completion and monitor thresholds.");
    case PermissionKind::fullDiskAccess:
        return QStringLiteral(
            "Not required for default cleaner scopes. Enable only if you extend scan paths.");
    }
    return {};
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
    return {};
}

} // namespace norv
