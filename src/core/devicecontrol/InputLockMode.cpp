#include "core/devicecontrol/InputLockMode.h"

namespace norv {

QString toString(InputLockMode mode)
{
    switch (mode) {
    case InputLockMode::none:
        return QStringLiteral("none");
    case InputLockMode::keyboard:
        return QStringLiteral("keyboard");
    case InputLockMode::trackpad:
        return QStringLiteral("trackpad");
    }
    return {};
}

InputLockMode inputLockModeFromString(const QString &raw)
{
    if (raw == QLatin1String("keyboard"))
        return InputLockMode::keyboard;
    if (raw == QLatin1String("trackpad"))
        return InputLockMode::trackpad;
    return InputLockMode::none;
}

} // namespace norv
