/*
 * Runs the media adapter's stream process on its own low-priority thread through
 * MediaStreamWorker, and passes the parsed updates to the owner's thread under a silence watchdog.
 * The worker lives on that thread. It launches the child, feeds its output through a
 * MediaStreamReader and schedules relaunches with the backoff from restartDelay. It emits heard
 * for any non-empty output and updated for each parsed line, both queued to the owner. On the
 * owner's side, acceptUpdate records the time, learns from the update whether a player is shown,
 * and keeps at most one watchdog pending on the TimerScheduler. checkSilence asks the worker to
 * kill a silent adapter and emits stalled. Nothing runs until start().
 */
#include "core/island/data/media/IslandMediaRemoteStream.h"

#include "core/diagnostics/DiagnosticsSink.h"

#include "core/base/NorvLogger.h"
#include "core/island/data/media/MediaStreamWorker.h"

#include <QThread>
#include <QTimer>

#include <algorithm>

namespace norv {

IslandMediaRemoteStream::IslandMediaRemoteStream(TimerScheduler &scheduler,
                                                 std::function<std::optional<QString>()> locate,
                                                 ChildProcessFactory makeProcess,
                                                 MediaStreamReader::CoverReader readCover,
                                                 QObject *parent, DiagnosticsSink *diagnostics)
    : QObject(parent)
    , m_scheduler(scheduler)
    , m_locate(std::move(locate))
    , m_makeProcess(std::move(makeProcess))
    , m_readCover(std::move(readCover))
    , m_diagnostics(diagnostics)
{
    // Registered so that queued connections across the thread boundary can copy MediaStreamUpdate
    // arguments.
    qRegisterMetaType<norv::MediaStreamUpdate>();
}

IslandMediaRemoteStream::~IslandMediaRemoteStream()
{
    // Cancelled first so that a pending checkSilence cannot run against a destroyed object.
    if (m_watchdog != 0)
        m_scheduler.cancel(m_watchdog);
    // The thread and the worker exist only after start(), so there is nothing to stop without it.
    if (!m_thread)
        return;
    // The worker is shut down and deleted on its own thread as that thread finishes (see
    // start()), also when it already ended before this destructor (at process exit).
    m_thread->quit();
    // wait() returns only after the finished handler has shut down and deleted the worker, so the
    // thread object can be deleted next.
    m_thread->wait();
    delete m_thread;
}

QStringList IslandMediaRemoteStream::streamArguments()
{
    return {QStringLiteral("stream"), QStringLiteral("--no-diff"), QStringLiteral("--debounce=50")};
}

QStringList IslandMediaRemoteStream::sendCommandArguments(int commandID)
{
    return {QStringLiteral("send"), QString::number(commandID)};
}

std::chrono::milliseconds
IslandMediaRemoteStream::restartDelay(std::chrono::milliseconds runTime,
                                      std::chrono::milliseconds previousDelay)
{
    // A run of at least kHealthyRun, or a previous delay of 0, gives the base 800 ms; otherwise
    // the previous delay doubles, capped at 60 s. Example: repeated 1 s runs give 800, 1600, 3200,
    // 6400, 12800, 25600, 51200, then 60000 ms from then on.
    if (runTime >= kHealthyRun || previousDelay.count() <= 0)
        return kRestartDelay;
    return std::min(previousDelay * 2, kMaxRestartDelay);
}

void IslandMediaRemoteStream::start()
{
    // m_started is never reset, so a second call cannot create a second thread and worker.
    if (m_started)
        return;
    m_started = true;
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("Norv.mediaremote.stream")); // not shown: thread name
    m_worker = new MediaStreamWorker(m_locate, m_makeProcess, m_readCover, m_diagnostics);
    m_worker->moveToThread(m_thread);
    // Timers and the child process belong to the worker's thread: they must go there.
    MediaStreamWorker *worker = m_worker;
    // The handler runs on the worker thread itself, as finished is emitted there and the
    // connection is direct. The worker pointer is captured by value, so the handler needs nothing
    // from this object.
    connect(
        m_thread, &QThread::finished, m_thread,
        [worker] {
            worker->shutdown();
            delete worker;
        },
        Qt::DirectConnection);
    // Queued, so acceptUpdate runs on this object's thread, where the scheduler's watchdog also
    // lives.
    connect(m_worker, &MediaStreamWorker::updated, this, &IslandMediaRemoteStream::acceptUpdate,
            Qt::QueuedConnection);
    connect(m_worker, &MediaStreamWorker::heard, this, &IslandMediaRemoteStream::heardFromAdapter,
            Qt::QueuedConnection);
    m_thread->start(QThread::LowPriority);
    // Queued, so launch runs on the worker thread once its event loop is running, not on the
    // caller's thread.
    QMetaObject::invokeMethod(m_worker, &MediaStreamWorker::launch, Qt::QueuedConnection);
}

int IslandMediaRemoteStream::launches() const
{
    // Reads the counter with load(), so it can be called while the worker thread increments it;
    // before start() the result is 0.
    return m_worker ? m_worker->launches.load() : 0;
}

std::chrono::milliseconds IslandMediaRemoteStream::silence() const
{
    // Before any output m_lastHeard is 0, so the result is the scheduler's whole monotonic time.
    return m_scheduler.monotonicNow() - m_lastHeard;
}

void IslandMediaRemoteStream::heardFromAdapter()
{
    m_lastHeard = m_scheduler.monotonicNow();
}

void IslandMediaRemoteStream::acceptUpdate(const MediaStreamUpdate &update)
{
    heardFromAdapter();
    // A stop update ends the watch; any other update means a player is shown and the adapter must
    // keep printing.
    m_watching = !update.isStop();
    armWatchdog();
    emit updated(update);
}

void IslandMediaRemoteStream::armWatchdog()
{
    // When nothing is watched, any pending watchdog is cancelled and its id cleared, so the next
    // update that shows a player arms a fresh one.
    if (!m_watching) {
        if (m_watchdog != 0)
            m_scheduler.cancel(m_watchdog);
        m_watchdog = 0;
        return;
    }
    if (m_watchdog != 0)
        return; // already due; it looks at the latest output when it fires
    // The timer is due when the silence would reach the limit: output 3 s ago gives a 7 s timer.
    // From acceptUpdate, silence is 0, so the delay is the whole 10 s.
    m_watchdog = m_scheduler.scheduleOnce(kSilenceLimit - silence(), [this] { checkSilence(); });
}

void IslandMediaRemoteStream::checkSilence()
{
    // This one-shot has fired, so its id is cleared; armWatchdog needs 0 to schedule a new one.
    m_watchdog = 0;
    if (!m_watching)
        return;
    // Output arrived after arming, so the timer is rescheduled for the rest of the window: output
    // 4 s ago gives another 6 s.
    if (silence() < kSilenceLimit) {
        armWatchdog();
        return;
    }
    ++m_hangRestarts;
    qCInfo(NorvLogger::log(NorvLogCategory::island))
        << "Media adapter silent for" << kSilenceLimit.count()
        << "ms while a player is shown; restarting it";
    if (m_diagnostics) {
        m_diagnostics->report(DiagnosticsLevel::warning, NorvLogCategory::island,
                              QStringLiteral("diag.event.mediaAdapterHung"));
    }
    // The next adapter gets a whole window of its own; it stays watched, as it may hang on the
    // same cover before its first line.
    heardFromAdapter();
    armWatchdog();
    // Queued to the worker thread. The kill leads to finished() there and to a relaunch with
    // backoff.
    QMetaObject::invokeMethod(m_worker, &MediaStreamWorker::restartHung, Qt::QueuedConnection);
    emit stalled();
}

MediaStreamWorker::MediaStreamWorker(std::function<std::optional<QString>()> locate,
                                     ChildProcessFactory makeProcess,
                                     MediaStreamReader::CoverReader readCover,
                                     DiagnosticsSink *diagnostics)
    : m_locate(std::move(locate))
    , m_makeProcess(std::move(makeProcess))
    , m_reader(std::move(readCover))
    , m_diagnostics(diagnostics)
{}

MediaStreamWorker::~MediaStreamWorker() = default;

// Also the restart timer's slot. When locate gives no program, nothing is scheduled and the stream
// stays down until some other call.
void MediaStreamWorker::launch()
{
    // After shutdown no process may start, even when a timeout or a queued call still arrives.
    if (m_stopping)
        return;
    const std::optional<QString> program = m_locate ? m_locate() : std::nullopt;
    if (!program || !m_makeProcess) {
        qCDebug(NorvLogger::log(NorvLogCategory::island))
            << "MediaRemote adapter resources missing; using in-process fallback only";
        return;
    }
    if (!m_restartTimer) {
        // Made on the first launch that finds a program. It is single-shot, so each exit schedules
        // exactly one relaunch.
        m_restartTimer = new QTimer(this);
        m_restartTimer->setSingleShot(true);
        connect(m_restartTimer, &QTimer::timeout, this, &MediaStreamWorker::launch);
    }
    // The previous process is detached before it is replaced, so its late signals cannot reach
    // this worker.
    dropProcess();
    m_process = m_makeProcess().release();
    m_process->setParent(this);
    // A partial line from the previous process must not be joined to the new process's first line.
    m_reader.reset();
    // The timer stays invalid until started fires, so an exit without a start counts as a 0 ms run
    // in finished().
    m_runTime.invalidate();
    connect(m_process, &ChildProcess::started, this, [this] { m_runTime.start(); });
    connect(m_process, &ChildProcess::outputReady, this, &MediaStreamWorker::readOutput);
    connect(m_process, &ChildProcess::exited, this, &MediaStreamWorker::finished);
    connect(m_process, &ChildProcess::failedToStart, this, [this](const QString &reason) {
        qCInfo(NorvLogger::log(NorvLogCategory::island)).noquote()
            << QStringLiteral("MediaRemote adapter launch failed: %1").arg(reason);
        if (m_diagnostics && !m_launchFailureReported) {
            // Once per stream: a missing adapter fails at every retry.
            m_launchFailureReported = true;
            m_diagnostics->report(DiagnosticsLevel::error, NorvLogCategory::island,
                                  QStringLiteral("diag.event.mediaAdapterFailed"));
        }
        dropProcess();
    });
    // Counted before start, so launches() includes attempts that fail to start.
    ++launches;
    m_process->start(*program, IslandMediaRemoteStream::streamArguments(), true);
}

void MediaStreamWorker::dropProcess()
{
    if (!m_process)
        return;
    // Disconnected before deleteLater, so anything it emits before deletion no longer reaches
    // readOutput or finished.
    m_process->disconnect(this);
    m_process->deleteLater();
    m_process = nullptr;
}

void MediaStreamWorker::readOutput()
{
    if (!m_process)
        return;
    const QByteArray chunk = m_process->readOutput();
    // Any bytes count as life for the watchdog, even a heartbeat or a partial line that yields no
    // update.
    if (!chunk.isEmpty())
        emit heard();
    for (const MediaStreamUpdate &update : m_reader.consume(chunk))
        emit updated(update);
}

void MediaStreamWorker::finished()
{
    // Drains what the process left, so its last lines are delivered before it is dropped.
    readOutput();
    if (m_stopping)
        return;
    const std::chrono::milliseconds ran(m_runTime.isValid() ? m_runTime.elapsed() : 0);
    // After a healthy run the previous delay is passed as 0, which restarts the backoff at 800 ms;
    // otherwise it grows from m_lastDelay.
    const std::chrono::milliseconds delay = IslandMediaRemoteStream::restartDelay(
        ran,
        ran >= IslandMediaRemoteStream::kHealthyRun ? std::chrono::milliseconds(0) : m_lastDelay);
    if (ran >= IslandMediaRemoteStream::kHealthyRun) {
        m_lastDelay = std::chrono::milliseconds(0);
        m_streakLogged = false;
    } else {
        // On the first quick exit m_lastDelay is still 0, so the warning first comes on the second
        // quick exit in a row. It comes once per streak, until a healthy run clears
        // m_streakLogged.
        if (m_lastDelay.count() > 0 && !m_streakLogged) {
            m_streakLogged = true;
            qCInfo(NorvLogger::log(NorvLogCategory::island))
                << "Media adapter keeps exiting early; restarting it with growing delays";
            if (m_diagnostics) {
                m_diagnostics->report(DiagnosticsLevel::warning, NorvLogCategory::island,
                                      QStringLiteral("diag.event.mediaAdapterExiting"));
            }
        }
        m_lastDelay = delay;
    }
    dropProcess();
    // The timer exists here, because finished is connected only in launch, after the timer was
    // made.
    m_restartTimer->start(delay);
}

void MediaStreamWorker::restartHung()
{
    // finished() follows and schedules the next launch as after any exit.
    if (m_process)
        m_process->kill();
}

void MediaStreamWorker::shutdown()
{
    // Runs from the thread's finished handler on the worker thread. m_stopping makes any later
    // launch or finished return early.
    m_stopping = true;
    // Timers belong to this thread: they go here, not in the destructor on another thread.
    delete m_restartTimer;
    m_restartTimer = nullptr;
    if (m_process) {
        // Disconnected so that the exit caused by stop does not reach finished.
        m_process->disconnect(this);
        // Asked first, so that the adapter removes its cover file; killed if it hangs.
        m_process->stop(std::chrono::milliseconds(300));
        // Deleted at once rather than with deleteLater, since this runs as the thread finishes.
        delete m_process;
        m_process = nullptr;
    }
}

} // namespace norv
