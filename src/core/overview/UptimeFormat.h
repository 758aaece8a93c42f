#pragma once

#include <QString>

namespace norv {

/**
 * Seconds since boot as "<days>d <hours>h <minutes>m" ("2d 5h 13m"; zero parts are written,
 * "0d 0h 4m"), the seconds truncated. A value that is not a finite number, or is negative, reads
 * "0d 0h 0m"; a value beyond the largest signed 64-bit count of seconds is read as that count.
 */
QString formatUptime(double seconds);

} // namespace norv
