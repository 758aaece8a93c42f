#pragma once

#include "core/base/ChildProcess.h"
#include "core/base/TimerScheduler.h"
#include "core/island/data/media/MediaStreamReader.h"
#include "core/island/data/media/MediaStreamUpdate.h"

#include <QObject>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

class QThread;

namespace norv {

class DiagnosticsSink;

class MediaStreamWorker;

/**
 * Keeps the media adapter's "stream" process running on a worker thread of its own and turns
 * its lines into updates. The adapter is restarted 0.8 s after a run of at least 10 s; after
 * quicker exits the delay doubles up to 60 s (one log line per streak), so an adapter that
 * cannot run (no session bus) is not respawned every second. A launch failure is logged and not
 * retried.
 *
 * While the last update showed a player, the adapter prints at least a heartbeat every few
 * seconds; kSilenceLimit without any output then means it hangs (a cover on a dead mount, a
 * blocked bus call): it is killed, restarted as after any exit, and stalled() is emitted so that
 * the in-process poll takes over meanwhile. The silence is measured on `scheduler`'s clock.
 */
class IslandMediaRemoteStream : public QObject
{
    Q_OBJECT

public:
    /**
     * `locate` gives the adapter's path, or none when it is missing (asked at each launch);
     * `makeProcess` makes the child that runs it, on the stream's thread;
     * `readCover` reads the cover files the adapter names, on the stream's thread (none: no
     * covers); `scheduler` (the owner's thread) times the watchdog. An adapter that cannot start,
     * keeps exiting early or hangs is reported to `diagnostics` when given.
     */
    IslandMediaRemoteStream(TimerScheduler &scheduler,
                            std::function<std::optional<QString>()> locate,
                            ChildProcessFactory makeProcess,
                            MediaStreamReader::CoverReader readCover = nullptr,
                            QObject *parent = nullptr, DiagnosticsSink *diagnostics = nullptr);
    ~IslandMediaRemoteStream() override;

    static constexpr std::chrono::milliseconds kRestartDelay{800};
    static constexpr std::chrono::milliseconds kMaxRestartDelay{60000};
    static constexpr std::chrono::milliseconds kHealthyRun{10000};
    /** No output for this long while a player is shown: the adapter hangs. */
    static constexpr std::chrono::milliseconds kSilenceLimit{10000};

    /** The stream's command line after the program: stream --no-diff --debounce=50. */
    static QStringList streamArguments();
    /** send <command>: 2 play/pause, 4 next, 5 previous. */
    static QStringList sendCommandArguments(int commandID);

    /**
     * The delay before the next launch after a run of `runTime`, given the delay used after the
     * previous exit (0 after a healthy run or at first).
     */
    static std::chrono::milliseconds restartDelay(std::chrono::milliseconds runTime,
                                                  std::chrono::milliseconds previousDelay);

    /** Starts the process once; later calls do nothing. */
    void start();
    /** Launches so far (tests). Any thread. */
    int launches() const;
    /** Adapters killed for their silence so far. */
    int hangRestarts() const { return m_hangRestarts; }
    /** Time since the adapter's last output, on the scheduler's clock. */
    std::chrono::milliseconds silence() const;

signals:
    /** One update per accepted line, delivered on the stream's owner thread. */
    void updated(const norv::MediaStreamUpdate &update);
    /** The adapter was silent for kSilenceLimit while a player was shown; it is restarted. */
    void stalled();

private:
    void heardFromAdapter();
    void acceptUpdate(const norv::MediaStreamUpdate &update);
    void armWatchdog();
    void checkSilence();

    TimerScheduler &m_scheduler;
    std::function<std::optional<QString>()> m_locate;
    ChildProcessFactory m_makeProcess;
    MediaStreamReader::CoverReader m_readCover;
    DiagnosticsSink *m_diagnostics = nullptr;
    QThread *m_thread = nullptr;
    MediaStreamWorker *m_worker = nullptr;
    bool m_started = false;
    /** The last update showed a player: its adapter keeps talking. */
    bool m_watching = false;
    std::chrono::milliseconds m_lastHeard{0};
    TimerScheduler::TimerId m_watchdog = 0;
    int m_hangRestarts = 0;
};

} // namespace norv

Q_DECLARE_METATYPE(norv::MediaStreamUpdate)
