#pragma once

#include <QLocale>
#include <QString>

namespace norv {

/**
 * Seconds since boot as days, hours and minutes in the language of `locale` ("2 d 5 h 13 min",
 * "2 дн. 5 ч 13 мин"; zero parts are written), the seconds truncated. A value that is not a
 * finite number, or is negative, reads as zero; a value beyond the largest signed 64-bit count of
 * seconds is read as that count.
 */
QString formatUptime(double seconds, const QLocale &locale);

} // namespace norv
