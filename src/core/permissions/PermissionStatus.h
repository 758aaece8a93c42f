#pragma once

#include "core/base/EnumNames.h"
#include <QString>

#include <optional>

namespace norv {

inline namespace PermissionStatusNames {
Q_NAMESPACE

/** Answer about one permission. notApplicable exists for display and is never returned by
 *  PermissionManager. */
enum class PermissionStatus { granted, denied, unknown, notApplicable };
Q_ENUM_NS(PermissionStatus)
} // namespace PermissionStatusNames

} // namespace norv
