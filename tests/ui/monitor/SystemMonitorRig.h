#pragma once

#include "core/monitor/FanControlService.h"
#include "core/monitor/MemoryReclaimService.h"
#include "core/monitor/ProcessSignaller.h"
#include "core/monitor/SystemMonitorService.h"
#include "core/settings/AppConfiguration.h"
#include "core/settings/DynamicIslandConfiguration.h"
#include "core/settings/PreferencesStore.h"
#include "ui/monitor/screen/SystemMonitorView.h"
#include "unit/monitor/MonitorFakes.h"

#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace norv::test {

/** Signals recorded instead of sent; pids in `foreign` belong to someone else. */
class FakeSignaller final : public ProcessSignaller
{
public:
    QSet<qint32> foreign;
    QSet<qint32> gone;
    QStringList sent;
    /** What send() answers after recording (sent by default). */
    ProcessSignalResult answer = ProcessSignalResult::sent;

    std::optional<ProcessIdentity> identify(qint32 pid) override
    {
        if (pid <= 0 || gone.contains(pid))
            return std::nullopt;
        return ProcessIdentity{pid, foreign.contains(pid) ? 1000u : 0u, 42};
    }
    bool mayAct(const ProcessIdentity &process) override { return process.uid == 0; }
    ProcessSignalResult send(const ProcessIdentity &process, ProcessSignal signal) override
    {
        sent << QStringLiteral("%1 %2")
                    .arg(signal == ProcessSignal::kill ? QStringLiteral("kill")
                                                       : QStringLiteral("term"))
                    .arg(process.pid);
        return answer;
    }
};

/**
 * The monitor screen on fakes: a fixture-fed reader and fan client, virtual time, an in-memory
 * store. The sampler's own interval is set long so that only the screen reads processes.
 */
struct SystemMonitorRig : ::testing::Test
{
    const QLocale english{QStringLiteral("en_US")};
    std::unique_ptr<PreferencesStore> store = PreferencesStore::inMemory();
    DynamicIslandConfiguration island{*store};
    AppConfiguration config{*store, [this]() -> DynamicIslandConfiguration & { return island; }};
    ManualClock clock{QDateTime(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC)};
    ManualScheduler scheduler{clock};
    FakeReader reader;
    FakeSensors smc;
    FakeExecutor executor;
    std::shared_ptr<FakeSignaller> signaller = std::make_shared<FakeSignaller>();
    std::unique_ptr<SystemMonitorService> monitor;
    std::unique_ptr<FanControlService> fans;
    std::unique_ptr<MemoryReclaimService> reclaim;
    std::unique_ptr<SystemMonitorView> view;

    SystemMonitorRig()
    {
        config.setMonitorUpdateInterval(600);
        smc.temperature = 47.4;
        smc.fans = {FakeSensors::Fan{2100, 2000, 1200, 6000},
                    FakeSensors::Fan{1800, std::nullopt, 1300, 6210}};
        reader.processes = {FakeReader::process(12, "alpha", 1, 300 << 20),
                            FakeReader::process(120, "Beta", 1, 500 << 20),
                            FakeReader::process(7, "gamma", 1, 100 << 20),
                            FakeReader::process(3412, "delta", 1, 200 << 20)};
        reader.details[7].appId = QStringLiteral("org.example.App12");
        reader.details[7].executablePath = QStringLiteral("/usr/bin/gamma");
    }

    /** Builds the services and the screen (not shown). */
    SystemMonitorView &make()
    {
        // The old screen goes first: it still refers to the old services.
        view.reset();
        monitor = std::make_unique<SystemMonitorService>(reader, smc, scheduler);
        fans = std::make_unique<FanControlService>(smc, *store, scheduler);
        reclaim = std::make_unique<MemoryReclaimService>(
            executor,
            MemoryReclaimService::MemorySampler{
                [this] { monitor->refresh(); },
                [this] { return monitor->memorySnapshotForReclaim(); }},
            scheduler, clock);
        reclaim->setSettingsProvider(
            [this] { return config.memoryReclaimSettingsSnapshot().toReclaimSettings(); });
        SystemMonitorView::Services services;
        services.monitor = monitor.get();
        services.fans = fans.get();
        services.reclaim = reclaim.get();
        services.config = &config;
        services.scheduler = &scheduler;
        services.signaller = signaller;
        view = std::make_unique<SystemMonitorView>(std::move(services), english);
        view->resize(900, 700);
        return *view;
    }

    /** Shown, then the CPU seconds of each pid moved on and one process tick passed, so the
     *  table holds real percentages (3 s between the two readings). */
    SystemMonitorView &showWithLoad(const QMap<qint32, double> &extraCpuSeconds)
    {
        SystemMonitorView &v = make();
        v.show();
        for (ProcessTimes &p : reader.processes)
            p.userNs += quint64(extraCpuSeconds.value(p.pid) * 1e9);
        scheduler.advance(std::chrono::milliseconds(3000));
        return v;
    }

    QList<qint32> shownPids() const
    {
        QList<qint32> pids;
        for (const ProcessUsage &p : view->filteredProcesses())
            pids << p.id;
        return pids;
    }
};

} // namespace norv::test
