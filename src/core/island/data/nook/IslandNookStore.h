#pragma once

#include "core/base/TimerScheduler.h"
#include "core/island/data/nook/IslandFocusMode.h"
#include "core/island/data/nook/IslandNookSection.h"
#include "core/island/data/nook/IslandNookTask.h"

#include <QList>
#include <QObject>

#include <optional>

namespace norv {

class DiagnosticsSink;

class PreferencesStore;

/**
 * The nook's model: the selected section, the focus timer, the task list and the CPU and memory
 * sparklines. The section, the focus settings and the tasks live in the preferences store under
 * "island.nook.section", "island.nook.focusMode", "island.nook.focusMinutes" and
 * "island.nook.tasks", read once at creation and written on every change. Main thread only;
 * the focus countdown ticks on the injected scheduler.
 */
class IslandNookStore : public QObject
{
    Q_OBJECT

public:
    static constexpr int kSparklineCapacity = 24;
    static constexpr std::chrono::milliseconds kTick{1000};

    /** An unreadable task list kept aside is reported to `diagnostics` when given. */
    IslandNookStore(PreferencesStore &store, TimerScheduler &scheduler, QObject *parent = nullptr,
                    DiagnosticsSink *diagnostics = nullptr);
    ~IslandNookStore() override;

    IslandNookSection selectedSection() const { return m_section; }
    /** Stores the section and writes its key. */
    void selectSection(IslandNookSection section);
    void setSelectedSection(IslandNookSection section) { selectSection(section); }

    IslandFocusMode focusMode() const { return m_focusMode; }
    void setFocusMode(IslandFocusMode mode);
    qint64 focusDurationMinutes() const { return m_focusMinutes; }
    /** Stored and written as given (no clamping here). */
    void setFocusDurationMinutes(qint64 minutes);
    std::optional<qint64> focusRemainingSeconds() const { return m_remaining; }
    bool focusRunning() const { return m_running; }
    qint64 focusSessionTotalSeconds() const { return m_sessionTotal; }

    void toggleFocusTimer();
    /**
     * A session of max(60, minutes x 60) seconds (the product saturates instead of overflowing):
     * remaining counts down once a second; at the tick after 1 the timer stops, the countdown is
     * cleared and the mode flips. Logs "Focus timer started (%ldm)".
     */
    void startFocusTimer();
    void stopFocusTimer();

    QList<IslandNookTask> tasks() const { return m_tasks; }
    /** Trimmed; an empty title adds nothing. */
    void addTask(const QString &title);
    void toggleTask(const QUuid &id);
    void removeTask(const QUuid &id);

    QList<double> cpuSparkline() const { return m_cpu; }
    QList<double> ramSparkline() const { return m_ram; }
    /** Appends cpu and ramFraction x 100, keeping the newest 24 of each. */
    void recordMetricSamples(double cpu, double ramFraction);

    /** minutes x 60, saturated to the 64-bit range. */
    static qint64 secondsForMinutes(qint64 minutes);
    /** Where undecodable task data is kept before the first task change replaces it. */
    static QString unreadableTasksKey()
    {
        return QStringLiteral("island.nook.tasks.unreadable"); // not a text key: a preference
    }

signals:
    void selectedSectionChanged();
    void focusModeChanged();
    void focusDurationMinutesChanged();
    void focusRemainingSecondsChanged();
    void focusRunningChanged();
    void focusSessionTotalSecondsChanged();
    void tasksChanged();
    void sparklinesChanged();

private:
    void focusTick();
    void setRemaining(std::optional<qint64> remaining);
    void setRunning(bool running);
    void setSessionTotal(qint64 total);
    void saveTasks();

    PreferencesStore &m_store;
    TimerScheduler &m_scheduler;
    DiagnosticsSink *m_diagnostics = nullptr;
    IslandNookSection m_section = IslandNookSection::monitor;
    IslandFocusMode m_focusMode = IslandFocusMode::concentration;
    qint64 m_focusMinutes = 25;
    std::optional<qint64> m_remaining;
    bool m_running = false;
    qint64 m_sessionTotal = 0;
    TimerScheduler::TimerId m_focusTimer = 0;
    QList<IslandNookTask> m_tasks;
    std::optional<QByteArray> m_unreadableTasks;
    QList<double> m_cpu;
    QList<double> m_ram;
};

} // namespace norv
