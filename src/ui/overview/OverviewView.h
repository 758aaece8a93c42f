#pragma once

#include "core/common/MachineSummary.h"
#include "core/common/NorvDestination.h"
#include "core/settings/SettingsEnums.h"

#include <QLocale>
#include <QMap>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace norv {

class LineChart;
class ModuleStates;
class OverviewMetricCard;
class SystemMonitorService;
class UsageBar;

/**
 * The overview page: the machine summary, the CPU, memory, disk and temperature cards fed by the
 * sampler, the way to the memory reclaim controls, the modules with their state, switch and open
 * button, and the uptime. The summary is read again, off the UI thread, every time the page is
 * shown; the figures follow the sampler's dashboard.
 *
 * The module rows show and change the states of ModuleStates, and follow its changes. They are
 * refreshed on a later turn of the event loop, coalesced: the island's running state is only
 * asked for from there, never while the page is being built or shown. Main thread only.
 */
class OverviewView : public QWidget
{
    Q_OBJECT

public:
    enum class Metric { cpu, memory, disk, temperature };

    struct Services
    {
        SystemMonitorService *monitor = nullptr;
        /** The modules' switches and busy states; no rows change without it. */
        ModuleStates *states = nullptr;
        /** Reads the machine summary; called on a worker thread. */
        std::function<MachineSummary()> machineSummary;
    };

    OverviewView(Services services, std::function<void(NorvDestination)> navigate,
                 const QLocale &locale, QWidget *parent = nullptr);

    /** The header's four lines, top to bottom. */
    QStringList headerLines() const;
    /** The summary last read; none before the first show has finished reading. */
    std::optional<MachineSummary> summary() const { return m_summary; }

    OverviewMetricCard *card(Metric metric) const { return m_cards.value(metric); }
    LineChart *cpuChart() const { return m_cpuChart; }
    UsageBar *memoryBar() const { return m_memoryBar; }
    UsageBar *diskBar() const { return m_diskBar; }
    QPushButton *openMonitorButton() const { return m_openMonitor; }
    QCheckBox *moduleSwitch(NorvModuleID id) const;
    QPushButton *openButton(NorvModuleID id) const;
    /** The row's state text ("status.active" or "status.inactive"). */
    QString moduleStatus(NorvModuleID id) const;
    QString uptimeText() const;

Q_SIGNALS:
    /** The machine summary was read again and shown. */
    void summaryRefreshed();
    /** The module rows were brought up to date. */
    void modulesRefreshed();

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct ModuleRow
    {
        QLabel *status = nullptr;
        QCheckBox *toggle = nullptr;
        QPushButton *open = nullptr;
        std::optional<NorvDestination> destination;
    };

    QWidget *buildHeader(QWidget *page);
    QWidget *buildMetrics(QWidget *page);
    QWidget *buildReclaim(QWidget *page);
    QWidget *buildModules(QWidget *page);
    void refreshFigures();
    void scheduleModuleRefresh();
    void refreshModules();
    void switchModule(NorvModuleID id, bool on);
    void navigateTo(NorvDestination destination);
    void showSummary(const MachineSummary &summary);

    Services m_services;
    std::function<void(NorvDestination)> m_navigate;
    QLocale m_locale;
    std::optional<MachineSummary> m_summary;

    QLabel *m_model = nullptr;
    QLabel *m_os = nullptr;
    QLabel *m_chip = nullptr;
    QLabel *m_device = nullptr;
    QMap<Metric, OverviewMetricCard *> m_cards;
    LineChart *m_cpuChart = nullptr;
    UsageBar *m_memoryBar = nullptr;
    UsageBar *m_diskBar = nullptr;
    QPushButton *m_openMonitor = nullptr;
    QMap<NorvModuleID, ModuleRow> m_rows;
    QLabel *m_uptime = nullptr;
    bool m_refreshQueued = false;
};

} // namespace norv
