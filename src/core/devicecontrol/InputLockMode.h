#pragma once

#include "core/base/EnumNames.h"
#include <QString>

namespace norv {

inline namespace InputLockModeNames {
Q_NAMESPACE

/** Which device a lock is for. */
enum class InputLockMode { none, keyboard, trackpad };
Q_ENUM_NS(InputLockMode)
} // namespace InputLockModeNames

/** "keyboard" and "trackpad" give their cases; anything else gives none. */
inline InputLockMode inputLockModeFromString(const QString &raw)
{
    return enumFromString<InputLockMode>(raw).value_or(InputLockMode::none);
}

} // namespace norv
