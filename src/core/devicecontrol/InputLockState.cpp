/*
 * Builds each non-idle state from a default value and fills in only its own kind's fields, so the
 * defaulted == compares just that kind's payload.
 */
#include "core/devicecontrol/InputLockState.h"

namespace norv {

InputLockState InputLockState::active(InputLockMode mode, std::optional<QDateTime> expiresAt)
{
    InputLockState state;
    state.kind = Kind::active;
    state.mode = mode;
    // Example: active(keyboard, none) equals another active(keyboard, none) but not one that has a
    // deadline.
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

} // namespace norv
