#pragma once

#include "core/base/EnumNames.h"
#include <QLocale>
#include <QString>

#include <array>
#include <optional>

namespace norv {

inline namespace PermissionKindNames {
Q_NAMESPACE

/**
 * The four permissions Norv cares about, in display order. On Linux, accessibility means this
 * process may create virtual input devices (/dev/uinput writable) and inputMonitoring that it may
 * read the keyboards and pointing devices under /dev/input; the other two are never checked.
 */
enum class PermissionKind { accessibility, inputMonitoring, notifications, fullDiskAccess };
Q_ENUM_NS(PermissionKind)
} // namespace PermissionKindNames

inline constexpr std::array kAllPermissionKinds{
    PermissionKind::accessibility, PermissionKind::inputMonitoring, PermissionKind::notifications,
    PermissionKind::fullDiskAccess};

/** English title, for example "Input Monitoring". */
QString permissionTitle(PermissionKind kind);
/** Russian title, for example "Мониторинг ввода". */
QString permissionRussianTitle(PermissionKind kind);
/** The Russian title when the locale's name begins with "ru", else the English one. */
QString permissionDisplayTitle(PermissionKind kind, const QLocale &locale);
/** What the permission is for; English only. */
QString permissionPurpose(PermissionKind kind);
/** The anchor of the kind's section in the permissions help page, for example
 *  "input-monitoring". */
QString permissionHelpAnchor(PermissionKind kind);

} // namespace norv
