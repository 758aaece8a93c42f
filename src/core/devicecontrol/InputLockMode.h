#pragma once

#include <QString>

namespace norv {

/** Which device a lock is for. */
enum class InputLockMode { none, keyboard, trackpad };

/** The id: "none", "keyboard" or "trackpad". */
QString toString(InputLockMode mode);
/** "keyboard" and "trackpad" give their cases; anything else gives none. */
InputLockMode inputLockModeFromString(const QString &raw);

} // namespace norv
