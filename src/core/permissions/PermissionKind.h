#pragma once

#include "core/base/EnumNames.h"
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

/**
 * The text key of the permission's title, in Linux's words: "Virtual input device" (uinput),
 * "Input devices" (/dev/input), "Notifications", "Files".
 */
QString permissionTitleKey(PermissionKind kind);
/** The text key of one sentence on what the permission is for. */
QString permissionPurposeKey(PermissionKind kind);
/** The anchor of the kind's section in the permissions help page, for example
 *  "input-monitoring". */
QString permissionHelpAnchor(PermissionKind kind);

} // namespace norv
