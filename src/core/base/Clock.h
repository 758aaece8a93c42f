#pragma once

#include <QDateTime>

namespace norv {

/** Source of the current time. Services take one so tests can fix or advance time. */
class Clock
{
public:
    virtual ~Clock() = default;
    /** Wall-clock time, UTC-based. Any thread. */
    virtual QDateTime now() const = 0;

    /** The real clock; one process-wide instance. */
    static Clock &system();
};

} // namespace norv
