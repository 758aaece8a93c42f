#pragma once

#include "core/base/NorvLogger.h"

namespace norv {

/** The "norv.settings" category, for qCWarning(settingsLog, ...) and friends. */
inline const QLoggingCategory &settingsLog()
{
    return NorvLogger::log(NorvLogCategory::settings);
}

} // namespace norv
