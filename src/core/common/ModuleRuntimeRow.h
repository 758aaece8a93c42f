#pragma once

#include "core/common/NorvDestination.h"
#include "core/settings/SettingsEnums.h"

#include <QList>

#include <optional>

namespace norv {

class AppConfiguration;

/** One module's line on the overview: switched on, busy right now, and where a click leads. */
struct ModuleRuntimeRow
{
    NorvModuleID id;
    bool isEnabled = false;
    bool isActive = false;
    std::optional<NorvDestination> destination;

    bool operator==(const ModuleRuntimeRow &) const = default;

    /**
     * The cleaner, monitor, device control and island rows, in that order. The island row follows
     * the applied island configuration rather than its module switch. Diagnostics has no row.
     */
    static QList<ModuleRuntimeRow> overviewRows(const AppConfiguration &config, bool monitorRunning,
                                                bool islandRunning, bool deviceLockActive);
};

} // namespace norv
