#pragma once

#include "core/common/ModuleRuntimeRow.h"
#include "core/settings/SettingsEnums.h"

#include <QList>
#include <QObject>

#include <functional>

namespace norv {

class AppConfiguration;
class DynamicIslandConfiguration;
class InputLockService;
class SystemMonitorService;

/**
 * The one place every screen reads and changes a module's state: whether it is switched on
 * (the stored module switch, or for the island its applied enabled flag) and whether it is busy
 * right now (sampling, a lock holding a device, the island window up). The overview, the
 * settings screen, diagnostics and the island shortcut all go through it, and all hear of every
 * change through changed(), whoever made it.
 *
 * Switching the island writes dynamicIslandEnabled, applies every pending island edit when live
 * apply is off (so switch, applied setting and island agree) and queues one main-thread task that
 * makes the island follow the applied settings; the task reads the applied value when it runs,
 * so quick on/off switches end in the state of the last one. Main thread only.
 */
class ModuleStates : public QObject
{
    Q_OBJECT

public:
    /** How the island is reached; it lives in the UI layer and is made by the app. */
    struct IslandLink
    {
        /** Whether the island window exists; unset counts as not running. */
        std::function<bool()> running;
        /** Makes the island follow the applied settings: start, stop or re-place. */
        std::function<void()> follow;
    };

    /** `monitor` and `inputLock` may be null: their modules then count as idle. */
    ModuleStates(AppConfiguration &config, DynamicIslandConfiguration &island,
                 SystemMonitorService *monitor, InputLockService *inputLock, IslandLink islandLink,
                 QObject *parent = nullptr);

    bool isEnabled(NorvModuleID id) const;
    /** Busy right now: sampling, locked, island shown; the cleaner and diagnostics while on. */
    bool isActive(NorvModuleID id) const;
    /** Switches the module on or off; changed(id) follows when the switch really moved. */
    void setEnabled(NorvModuleID id, bool on);

    /** The overview's rows, in its order (see ModuleRuntimeRow::overviewRows). */
    QList<ModuleRuntimeRow> overviewRows() const;

    /** The island window appeared or closed; the app connects the controller here. */
    void islandRunningChanged();

Q_SIGNALS:
    /** The module's switch or busy state may have changed. */
    void changed(norv::NorvModuleID id);

private:
    bool deviceLockActive() const;
    bool islandRunning() const;

    AppConfiguration &m_config;
    DynamicIslandConfiguration &m_island;
    SystemMonitorService *m_monitor;
    InputLockService *m_inputLock;
    IslandLink m_islandLink;
};

} // namespace norv
