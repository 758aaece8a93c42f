#pragma once

#include "core/island/data/MediaStreamUpdate.h"

#include <QObject>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

class QThread;

namespace norv {

class MediaStreamWorker;

/**
 * Keeps the media adapter's "stream" process running on a worker thread of its own and turns
 * its lines into updates. The adapter is restarted 0.8 s after a run of at least 10 s; after
 * quicker exits the delay doubles up to 60 s (one log line per streak), so an adapter that
 * cannot run (no session bus) is not respawned every second. A launch failure is logged and not
 * retried.
 */
class IslandMediaRemoteStream : public QObject
{
    Q_OBJECT

public:
    /** `locate` gives the adapter's path, or none when it is missing (asked at each launch). */
    explicit IslandMediaRemoteStream(std::function<std::optional<QString>()> locate,
                                     QObject *parent = nullptr);
    ~IslandMediaRemoteStream() override;

    static constexpr std::chrono::milliseconds kRestartDelay{800};
    static constexpr std::chrono::milliseconds kMaxRestartDelay{60000};
    static constexpr std::chrono::milliseconds kHealthyRun{10000};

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

signals:
    /** One update per accepted line, delivered on the stream's owner thread. */
    void updated(const norv::MediaStreamUpdate &update);

private:
    std::function<std::optional<QString>()> m_locate;
    QThread *m_thread = nullptr;
    MediaStreamWorker *m_worker = nullptr;
    bool m_started = false;
};

} // namespace norv

Q_DECLARE_METATYPE(norv::MediaStreamUpdate)
