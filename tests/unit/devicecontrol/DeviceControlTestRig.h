#pragma once

#include "unit/devicecontrol/DeviceControlFakes.h"
#include "unit/diagnostics/RecordingDiagnosticsSink.h"

#include "core/devicecontrol/InputLockService.h"
#include "core/settings/AppConfiguration.h"
#include "core/settings/DynamicIslandConfiguration.h"
#include "core/settings/PreferencesStore.h"

#include <memory>

namespace norv::devicetest {

/** An input lock service on fakes: permissions, taps, clock and timers. The scheduler stands
 *  for the main thread's timers and the clock for the time the tap thread reads. */
struct DeviceControlRig
{
    DeviceControlRig()
        : store(PreferencesStore::inMemory())
        , scheduler(clock)
        , taps(std::make_shared<FakeTapFactory>())
    {
        config =
            std::make_unique<AppConfiguration>(*store, [this]() -> DynamicIslandConfiguration & {
                if (!island)
                    island = std::make_unique<DynamicIslandConfiguration>(*store);
                return *island;
            });
        service = std::make_unique<InputLockService>(permissions, taps, scheduler, clock, *config,
                                                     &diagnostics);
    }
    ~DeviceControlRig() { service.reset(); }

    std::unique_ptr<PreferencesStore> store;
    std::unique_ptr<DynamicIslandConfiguration> island;
    std::unique_ptr<AppConfiguration> config;
    ManualClock clock{QDateTime(QDate(2024, 3, 1), QTime(9, 0), Qt::UTC)};
    ManualScheduler scheduler;
    FakePermissions permissions;
    std::shared_ptr<FakeTapFactory> taps;
    test::RecordingDiagnosticsSink diagnostics;
    std::unique_ptr<InputLockService> service;
};

} // namespace norv::devicetest
