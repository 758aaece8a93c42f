#pragma once

#include <QString>

#include <optional>

namespace norv {

/** Answer about one permission. notApplicable exists for display and is never returned by
 *  PermissionManager. */
enum class PermissionStatus { granted, denied, unknown, notApplicable };

/** The raw value: the case name. */
QString toString(PermissionStatus status);
/** No fallback: an unknown raw value is no status. */
std::optional<PermissionStatus> permissionStatusFromString(const QString &raw);

} // namespace norv
