/*
 * Holds the nook's state, loaded once from the preferences store and written back on each change.
 * The section, mode and duration setters always write their key but emit only when the value
 * differs. The focus countdown is a repeating one-second scheduler task: start sets total,
 * remaining and running, each tick counts down, and the last tick stops the timer and flips the
 * mode. Task data that fails to decode is written aside under its own key before the first task
 * save overwrites the list.
 */
#include "core/island/data/nook/IslandNookStore.h"

#include "core/diagnostics/DiagnosticsSink.h"

#include "core/base/NorvLogger.h"
#include "core/settings/PreferencesStore.h"

#include <limits>

namespace norv {

namespace {

const QString kSectionKey = QStringLiteral("island.nook.section");
const QString kFocusModeKey = QStringLiteral("island.nook.focusMode");
const QString kFocusMinutesKey = QStringLiteral("island.nook.focusMinutes");
const QString kTasksKey = QStringLiteral("island.nook.tasks");

} // namespace

IslandNookStore::IslandNookStore(PreferencesStore &store, TimerScheduler &scheduler,
                                 QObject *parent, DiagnosticsSink *diagnostics)
    : QObject(parent)
    , m_store(store)
    , m_scheduler(scheduler)
    , m_diagnostics(diagnostics)
{
    const std::optional<IslandNookSection> section =
        enumFromString<IslandNookSection>(store.stringValue(kSectionKey).value_or(QString()));
    // A missing or unknown value gives monitor, and a stored tasks section is not restored either.
    m_section =
        section && *section != IslandNookSection::tasks ? *section : IslandNookSection::monitor;
    // Anything but exactly "breakTime", a missing key included, gives concentration.
    m_focusMode = store.stringValue(kFocusModeKey) == QStringLiteral("breakTime")
                      ? IslandFocusMode::breakTime
                      : IslandFocusMode::concentration;
    const qint64 minutes = store.intValue(kFocusMinutesKey).value_or(0);
    // A missing, zero or negative value gives 25 minutes.
    m_focusMinutes = minutes > 0 ? minutes : 25;
    // Undecodable data leaves the list empty but is held for saveTasks rather than dropped.
    if (const std::optional<QByteArray> data = store.dataValue(kTasksKey)) {
        if (const auto tasks = IslandNookTask::decode(*data))
            m_tasks = *tasks;
        else
            m_unreadableTasks = *data;
    }
}

IslandNookStore::~IslandNookStore()
{
    if (m_focusTimer != 0)
        m_scheduler.cancel(m_focusTimer);
}

void IslandNookStore::selectSection(IslandNookSection section)
{
    // The key is written even when the section is unchanged.
    const bool changed = section != m_section;
    m_section = section;
    m_store.setString(kSectionKey, toString(section));
    if (changed)
        emit selectedSectionChanged();
}

void IslandNookStore::setFocusMode(IslandFocusMode mode)
{
    const bool changed = mode != m_focusMode;
    m_focusMode = mode;
    m_store.setString(kFocusModeKey, toString(mode));
    if (changed)
        emit focusModeChanged();
}

void IslandNookStore::setFocusDurationMinutes(qint64 minutes)
{
    const bool changed = minutes != m_focusMinutes;
    m_focusMinutes = minutes;
    m_store.setInteger(kFocusMinutesKey, minutes);
    if (changed)
        emit focusDurationMinutesChanged();
}

qint64 IslandNookStore::secondsForMinutes(qint64 minutes)
{
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    // Compared against max / 60 and min / 60 so the product cannot overflow; for example 25 gives
    // 1500, and max / 60 + 1 gives max.
    if (minutes > max / 60)
        return max;
    if (minutes < min / 60)
        return min;
    return minutes * 60;
}

void IslandNookStore::toggleFocusTimer()
{
    if (m_running)
        stopFocusTimer();
    else
        startFocusTimer();
}

void IslandNookStore::startFocusTimer()
{
    // Starting again restarts the session from its full length and drops the running task.
    if (m_focusTimer != 0)
        m_scheduler.cancel(m_focusTimer);
    // At least one minute: 0 or negative minutes give 60 s.
    const qint64 total = std::max<qint64>(secondsForMinutes(m_focusMinutes), 60);
    setSessionTotal(total);
    setRemaining(total);
    setRunning(true);
    m_focusTimer = m_scheduler.scheduleRepeating(kTick, [this] {
        // A tick that arrives after the timer stopped does nothing.
        if (!m_running)
            return;
        focusTick();
    });
    qCInfo(NorvLogger::log(NorvLogCategory::island)).noquote()
        << QStringLiteral("Focus timer started (%1m)").arg(m_focusMinutes);
}

void IslandNookStore::focusTick()
{
    if (!m_remaining) {
        stopFocusTimer();
        return;
    }
    // With a 60 s session remaining goes 60, 59, ... 1 over 59 ticks; the 60th sets 0, stops
    // (which then clears remaining) and flips the mode.
    if (*m_remaining <= 1) {
        setRemaining(0);
        stopFocusTimer();
        setFocusMode(m_focusMode == IslandFocusMode::concentration
                         ? IslandFocusMode::breakTime
                         : IslandFocusMode::concentration);
        return;
    }
    setRemaining(*m_remaining - 1);
}

void IslandNookStore::stopFocusTimer()
{
    if (m_focusTimer != 0)
        m_scheduler.cancel(m_focusTimer);
    // Zeroed so the destructor and the next start do not cancel an old id.
    m_focusTimer = 0;
    setRunning(false);
    setRemaining(std::nullopt);
    setSessionTotal(0);
}

void IslandNookStore::setRemaining(std::optional<qint64> remaining)
{
    // Each private setter emits its signal only on a real change.
    if (remaining == m_remaining)
        return;
    m_remaining = remaining;
    emit focusRemainingSecondsChanged();
}

void IslandNookStore::setRunning(bool running)
{
    if (running == m_running)
        return;
    m_running = running;
    emit focusRunningChanged();
}

void IslandNookStore::setSessionTotal(qint64 total)
{
    if (total == m_sessionTotal)
        return;
    m_sessionTotal = total;
    emit focusSessionTotalSecondsChanged();
}

void IslandNookStore::addTask(const QString &title)
{
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty())
        return;
    // A new task gets a fresh uuid and starts not done.
    m_tasks.append(IslandNookTask{QUuid::createUuid(), trimmed, false});
    emit tasksChanged();
    saveTasks();
}

void IslandNookStore::toggleTask(const QUuid &id)
{
    for (IslandNookTask &task : m_tasks) {
        if (task.id == id) {
            task.isDone = !task.isDone;
            emit tasksChanged();
            break;
        }
    }
    // The list is saved even when no task has that id.
    saveTasks();
}

void IslandNookStore::removeTask(const QUuid &id)
{
    // removeIf returns how many tasks were removed; only a removal emits.
    if (m_tasks.removeIf([&](const IslandNookTask &task) { return task.id == id; }) > 0)
        emit tasksChanged();
    saveTasks();
}

void IslandNookStore::saveTasks()
{
    // The first save after a failed load copies the old bytes aside; if that write fails, the save
    // returns and the old data stays in place for the next try.
    if (m_unreadableTasks) {
        // The user's list would otherwise be lost without a trace; if it cannot be kept aside,
        // it is not overwritten either.
        if (!m_store.setData(unreadableTasksKey(), *m_unreadableTasks))
            return;
        qCWarning(NorvLogger::log(NorvLogCategory::island)).noquote()
            << QStringLiteral("Unreadable nook tasks (%1 bytes) kept under %2")
                   .arg(m_unreadableTasks->size())
                   .arg(unreadableTasksKey());
        if (m_diagnostics) {
            m_diagnostics->report(DiagnosticsLevel::warning, NorvLogCategory::island,
                                  QStringLiteral("diag.event.nookTasksKeptAside"));
        }
        m_unreadableTasks.reset();
    }
    // The whole list is encoded and written on each change.
    m_store.setData(kTasksKey, IslandNookTask::encode(m_tasks));
}

void IslandNookStore::recordMetricSamples(double cpu, double ramFraction)
{
    m_cpu.append(cpu);
    // The fraction is stored as a percentage, for example 0.42 as 42; the cpu value is stored as
    // given.
    m_ram.append(ramFraction * 100);
    // The oldest samples are dropped until 24 remain.
    while (m_cpu.size() > kSparklineCapacity)
        m_cpu.removeFirst();
    while (m_ram.size() > kSparklineCapacity)
        m_ram.removeFirst();
    emit sparklinesChanged();
}

} // namespace norv
