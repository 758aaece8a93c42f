#pragma once

#include "core/base/ScopedTimer.h"
#include "core/monitor/ProcessSignaller.h"
#include "core/monitor/SystemMonitorModels.h"
#include "ui/monitor/screen/ProcessListFilter.h"

#include <QLocale>
#include <QWidget>

#include <memory>
#include <optional>

class QAbstractButton;
class QButtonGroup;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QMessageBox;
class QTableView;

namespace norv {

class AppConfiguration;
class FanControlSection;
class FanControlService;
class LineChart;
class MemoryReclaimSection;
class MemoryReclaimService;
class ProcessTableModel;
class SystemMonitorService;
class TimerScheduler;
class UsageBar;

/**
 * The system monitor screen: CPU with its history, memory with its bar, swap line and history,
 * the memory reclaim card, disk, temperature, fans, and a searchable, sortable table of up to 60
 * processes with a detail block for the selected one. Figures follow every new dashboard.
 * Shown, it makes sure the sampler runs (with the configured interval) and re-reads the process
 * list every 3 seconds; hidden, it stops only its own timer.
 *
 * With a signaller, the table's context menu offers "End process" (SIGTERM) and "Kill process"
 * (SIGKILL) for the user's own processes, each after a confirmation; a refusal is explained
 * under the table.
 */
class SystemMonitorView : public QWidget
{
    Q_OBJECT

public:
    /** The four services must be set; they outlive the screen. */
    struct Services
    {
        SystemMonitorService *monitor = nullptr;
        FanControlService *fans = nullptr;
        MemoryReclaimService *reclaim = nullptr;
        AppConfiguration *config = nullptr;
        /** Null: the main thread's timers. */
        TimerScheduler *scheduler = nullptr;
        /** Null: the context menu is not offered. */
        std::shared_ptr<ProcessSignaller> signaller;
    };

    static constexpr int processLimit = 60;
    static constexpr double processRefreshSeconds = 3.0;

    SystemMonitorView(Services services, const QLocale &locale, QWidget *parent = nullptr);
    ~SystemMonitorView() override;

    // Screen state.
    QList<ProcessUsage> processes() const { return m_processes; }
    QString search() const { return m_search; }
    void setSearch(const QString &text);
    ProcessSort sort() const { return m_sort; }
    void setSort(ProcessSort sort);
    std::optional<qint32> selection() const { return m_selection; }
    void setSelection(std::optional<qint32> pid);
    /** The rows the table shows now. */
    QList<ProcessUsage> filteredProcesses() const;
    /** Re-reads the process list (the 3-second tick). */
    void refreshProcesses();
    bool isRefreshingProcesses() const { return m_refreshTimer.isActive(); }

    // Parts, for tests and keyboard navigation.
    QLabel *cpuValueLabel() const { return m_cpuValue; }
    LineChart *cpuChart() const { return m_cpuChart; }
    UsageBar *memoryBar() const { return m_memoryBar; }
    QLabel *memoryUsedLabel() const { return m_memoryUsed; }
    QLabel *swapLabel() const { return m_swap; }
    LineChart *memoryChart() const { return m_memoryChart; }
    QLabel *diskValueLabel() const { return m_diskValue; }
    QLabel *diskFreeLabel() const { return m_diskFree; }
    QLabel *temperatureValueLabel() const { return m_tempValue; }
    QLabel *temperatureReasonLabel() const { return m_tempReason; }
    QLabel *thermalStateLabel() const { return m_thermal; }
    MemoryReclaimSection *reclaimSection() const { return m_reclaim; }
    FanControlSection *fanSection() const { return m_fans; }
    QLineEdit *searchField() const { return m_searchField; }
    QAbstractButton *sortButton(ProcessSort sort) const;
    QTableView *processTable() const { return m_table; }
    /** The detail block; hidden unless the selected process is in the list. */
    QFrame *detailBlock() const { return m_detail; }
    /** Heading, then "label: value" lines of the detail block, as shown. */
    QStringList detailLines() const;
    /** The line under the table that reports a refused or failed signal. */
    QLabel *processMessage() const { return m_processMessage; }

    /** The context menu for a process; null without a signaller or when it is gone. The caller
     *  owns it. */
    QMenu *contextMenuFor(qint32 pid);
    /** Asks for confirmation before sending; the dialog is open until answered. */
    void confirmSignal(qint32 pid, ProcessSignal signal);
    QMessageBox *confirmationDialog() const { return m_confirmation; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QFrame *addCard(const char *headingKey);
    void dashboardChanged();
    void updateTable();
    void updateDetail();
    void sendSignal(const ProcessIdentity &identity, const QString &name, ProcessSignal signal);
    QString text(const char *key) const;

    Services m_services;
    TimerScheduler &m_scheduler;
    QLocale m_locale;

    QList<ProcessUsage> m_processes;
    QString m_search;
    ProcessSort m_sort = ProcessSort::cpu;
    std::optional<qint32> m_selection;
    ScopedTimer m_refreshTimer;
    bool m_updatingTable = false;

    QWidget *m_content = nullptr;
    QLabel *m_cpuValue = nullptr;
    LineChart *m_cpuChart = nullptr;
    UsageBar *m_memoryBar = nullptr;
    QLabel *m_memoryUsed = nullptr;
    QLabel *m_swap = nullptr;
    LineChart *m_memoryChart = nullptr;
    QLabel *m_diskValue = nullptr;
    QLabel *m_diskFree = nullptr;
    QLabel *m_tempValue = nullptr;
    QLabel *m_tempUnavailable = nullptr;
    QLabel *m_tempReason = nullptr;
    QLabel *m_thermal = nullptr;
    MemoryReclaimSection *m_reclaim = nullptr;
    FanControlSection *m_fans = nullptr;
    QLineEdit *m_searchField = nullptr;
    QButtonGroup *m_sortGroup = nullptr;
    QTableView *m_table = nullptr;
    ProcessTableModel *m_model = nullptr;
    QLabel *m_processMessage = nullptr;
    QFrame *m_detail = nullptr;
    QLabel *m_detailName = nullptr;
    QLabel *m_detailPid = nullptr;
    QLabel *m_detailCpu = nullptr;
    QLabel *m_detailRam = nullptr;
    QLabel *m_detailBundle = nullptr;
    QLabel *m_detailPath = nullptr;
    QMessageBox *m_confirmation = nullptr;
};

} // namespace norv
