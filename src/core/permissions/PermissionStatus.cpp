#include "core/permissions/PermissionStatus.h"

#include <array>

namespace norv {

QString toString(PermissionStatus status)
{
    switch (status) {
    case PermissionStatus::granted:
        return QStringLiteral("granted");
    case PermissionStatus::denied:
        return QStringLiteral("denied");
    case PermissionStatus::unknown:
        return QStringLiteral("unknown");
    case PermissionStatus::notApplicable:
        return QStringLiteral("notApplicable");
    }
    return {};
}

std::optional<PermissionStatus> permissionStatusFromString(const QString &raw)
{
    constexpr std::array all{PermissionStatus::granted, PermissionStatus::denied,
                             PermissionStatus::unknown, PermissionStatus::notApplicable};
    for (const PermissionStatus status : all) {
        if (toString(status) == raw)
            return status;
    }
    return std::nullopt;
}

} // namespace norv
