#pragma once

#include "core/base/EnumNames.h"
#include "core/devicecontrol/InputLockMode.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace norv {

/**
 * What the input lock is doing. A value: two states are equal when their kind and the payload
 * of that kind are equal (the constructors leave every other field at its default).
 */
struct InputLockState
{
    Q_GADGET

public:
    enum class Kind { idle, active, permissionRequired, unavailable };
    Q_ENUM(Kind)

    Kind kind = Kind::idle;
    /** active: the locked device. */
    InputLockMode mode = InputLockMode::none;
    /** active: when the automatic unlock is due; absent when it is off. */
    std::optional<QDateTime> expiresAt;
    /** permissionRequired: which permissions are missing. */
    bool missingAccessibility = false;
    bool missingInputMonitoring = false;
    /** unavailable: a text key, always "device.tap.failed". */
    QString reason;

    static InputLockState idle() { return {}; }
    static InputLockState active(InputLockMode mode, std::optional<QDateTime> expiresAt);
    static InputLockState permissionRequired(bool missingAccessibility,
                                             bool missingInputMonitoring);
    static InputLockState unavailable(const QString &reason);

    bool operator==(const InputLockState &other) const = default;
};

} // namespace norv
