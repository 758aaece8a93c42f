#pragma once

#include "core/diagnostics/NorvLogger.h"

namespace norv {

/** The "norv.settings" category, for qCWarning(settingsLog, ...) and friends. */
inline const QLoggingCategory &settingsLog()
{
    return NorvLogger::log(NorvLogCategory::settings);
}

} // namespace norv
