#include "core/devicecontrol/InputLockState.h"

namespace norv {

InputLockState InputLockState::active(InputLockMode mode, std::optional<QDateTime> expiresAt)
{
    InputLockState state;
    state.kind = Kind::active;
    state.mode = mode;
    state.expiresAt = std::move(expiresAt);
    return state;
}

InputLockState InputLockState::permissionRequired(bool missingAccessibility,
                                                  bool missingInputMonitoring)
{
    InputLockState state;
    state.kind = Kind::permissionRequired;
    state.missingAccessibility = missingAccessibility;
    state.missingInputMonitoring = missingInputMonitoring;
    return state;
}

InputLockState InputLockState::unavailable(const QString &reason)
{
    InputLockState state;
    state.kind = Kind::unavailable;
    state.reason = reason;
    return state;
}

QString toString(InputLockState::Kind kind)
{
    switch (kind) {
    case InputLockState::Kind::idle:
        return QStringLiteral("idle");
    case InputLockState::Kind::active:
        return QStringLiteral("active");
    case InputLockState::Kind::permissionRequired:
        return QStringLiteral("permissionRequired");
    case InputLockState::Kind::unavailable:
        return QStringLiteral("unavailable");
    }
    return {};
}

} // namespace norv
