#include "core/overview/UptimeFormat.h"

#include "core/common/L10n.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace norv {

QString formatUptime(double seconds, const QLocale &locale)
{
    // Converting a double outside the target's range to an integer is undefined behaviour, so
    // the range is settled while the value is still a double. 2^63 is exact in a double.
    constexpr double kLimit = 9223372036854775808.0;
    std::int64_t whole = 0;
    if (!std::isfinite(seconds) || seconds < 0)
        whole = 0;
    else if (seconds >= kLimit)
        whole = std::numeric_limits<std::int64_t>::max();
    else
        whole = static_cast<std::int64_t>(seconds);

    const std::int64_t days = whole / 86400;
    const std::int64_t hours = (whole % 86400) / 3600;
    const std::int64_t minutes = (whole % 3600) / 60;
    return L10n::format(L10n::tr(QStringLiteral("overview.uptime.value"), locale),
                        {qint64(days), qint64(hours), qint64(minutes)}, locale);
}

} // namespace norv
