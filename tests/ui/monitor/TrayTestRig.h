#pragma once

#include "core/monitor/SystemMonitorService.h"
#include "core/settings/AppConfiguration.h"
#include "core/settings/DynamicIslandConfiguration.h"
#include "core/settings/PreferencesStore.h"
#include "support/ManualTime.h"
#include "unit/monitor/MonitorFakes.h"

#include <memory>

namespace norv::test {

/**
 * A sampler on a fake reader and manual timers, and a configuration on an in-memory store: what
 * the tray and the side panel read. setCpuPercent() and friends publish a new dashboard.
 */
struct MonitorUiRig
{
    FakeReader reader;
    FakeSensors smc;
    ManualScheduler scheduler;
    std::unique_ptr<PreferencesStore> store = PreferencesStore::inMemory();
    DynamicIslandConfiguration island{*store};
    AppConfiguration config{*store, [this]() -> DynamicIslandConfiguration & { return island; }};
    std::unique_ptr<SystemMonitorService> monitor;

    MonitorUiRig()
    {
        reader.cpu = CpuTicks{};
        smc.temperature.reset();
        monitor = std::make_unique<SystemMonitorService>(reader, smc, scheduler);
    }

    /** The next sample reads this CPU load (over 1000 ticks) and publishes it. */
    void sampleCpu(double percent)
    {
        const CpuTicks last = reader.cpu.value_or(CpuTicks{});
        const auto busy = quint64(percent * 10.0 + 0.5);
        reader.cpu = CpuTicks{last.user + busy, last.system, last.idle + (1000 - busy), last.nice};
        monitor->refresh();
    }
};

} // namespace norv::test
