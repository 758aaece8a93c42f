/*
 * Maps each NorvLogCategory to its own Qt logging category, defined here at info level so that
 * debug messages are filtered out unless a rule enables them.
 */
#include "core/base/NorvLogger.h"

namespace norv {

namespace {
// The names must outlive the categories (QLoggingCategory keeps the pointer): literals do.
Q_LOGGING_CATEGORY(lcApp, "norv.app", QtInfoMsg)
Q_LOGGING_CATEGORY(lcCleaner, "norv.cleaner", QtInfoMsg)
Q_LOGGING_CATEGORY(lcMonitor, "norv.monitor", QtInfoMsg)
Q_LOGGING_CATEGORY(lcDevice, "norv.device", QtInfoMsg)
Q_LOGGING_CATEGORY(lcIsland, "norv.island", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPermissions, "norv.permissions", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSettings, "norv.settings", QtInfoMsg)
} // namespace

const QLoggingCategory &NorvLogger::log(NorvLogCategory category)
{
    switch (category) {
    case NorvLogCategory::app:
        return lcApp();
    case NorvLogCategory::cleaner:
        return lcCleaner();
    case NorvLogCategory::monitor:
        return lcMonitor();
    case NorvLogCategory::device:
        return lcDevice();
    case NorvLogCategory::island:
        return lcIsland();
    case NorvLogCategory::permissions:
        return lcPermissions();
    case NorvLogCategory::settings:
        return lcSettings();
    }
    // Reached only for a value outside the enumeration, such as one cast from an integer; such
    // values log under app.
    return lcApp();
}

} // namespace norv
