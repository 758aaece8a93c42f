#pragma once

#include <QObject>

#include <optional>

namespace norv {

/**
 * The desktop's "reduce motion" preference as one Boolean. Implementations live in the platform
 * layer (the settings portal) and in tests. Main thread.
 */
class ReduceMotionSource : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    /** True when the desktop asks for less motion, false when it allows it, none when the
     *  desktop has not answered (which callers treat as motion allowed). */
    virtual std::optional<bool> reduceMotion() const = 0;

signals:
    /** The answer changed (including a first answer arriving). */
    void reduceMotionChanged();
};

} // namespace norv
