#include "core/monitor/SystemMonitorModels.h"

namespace norv {

// not shown: the stored and printed word; screens show memory.pressure.<word>.
QString memoryPressure(double usedPercent)
{
    if (usedPercent > 90.0)
        return QStringLiteral("Critical");
    if (usedPercent > 75.0)
        return QStringLiteral("Warning");
    return QStringLiteral("Normal");
}

// not shown: for the command line's report.
std::optional<QString> formatTimeRemaining(qint64 minutes)
{
    if (minutes < 1)
        return std::nullopt;
    return QStringLiteral("%1h %2m").arg(minutes / 60).arg(minutes % 60);
}

} // namespace norv
