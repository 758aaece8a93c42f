#pragma once

#include "core/base/ChildProcess.h"
#include "core/base/TimerScheduler.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <optional>

namespace norv {

/** The three transport commands with their adapter numbers. */
enum class MediaCommand { playPause = 2, nextTrack = 4, previousTrack = 5 };

/**
 * Play/pause, next and previous from the nook's music panel: the media adapter's "send" runs
 * as a child process without the main thread waiting for it; a failure, a missing adapter or a
 * run longer than 2 s (killed) falls back to the media key. 0.28 s after either, the monitor
 * polls. Main thread only.
 */
class IslandMediaTransport : public QObject
{
    Q_OBJECT

public:
    struct Hooks
    {
        /** The adapter's path, none when missing. */
        std::function<std::optional<QString>()> locateAdapter;
        /** Makes the child that runs the adapter's "send". */
        ChildProcessFactory makeProcess;
        /** Presses the media key of the command; may do nothing where there is none. */
        std::function<void(MediaCommand)> pressMediaKey;
        /** Brings the island window to the front. */
        std::function<void()> raiseIsland;
        /** Asks the now-playing monitor for a poll. */
        std::function<void()> requestPoll;
    };

    IslandMediaTransport(TimerScheduler &scheduler, Hooks hooks, QObject *parent = nullptr);

    static constexpr std::chrono::milliseconds kSendLimit{2000};
    static constexpr std::chrono::milliseconds kPollDelay{280};

    void togglePlayPause() { send(MediaCommand::playPause); }
    void skipForward() { send(MediaCommand::nextTrack); }
    void skipBackward() { send(MediaCommand::previousTrack); }
    void send(MediaCommand command);
    void setRaiseIsland(std::function<void()> raise) { m_hooks.raiseIsland = std::move(raise); }

signals:
    /** After each command: whether the adapter carried it (false: the media key was used). */
    void commandFinished(norv::MediaCommand command, bool viaAdapter);

private:
    void finish(MediaCommand command, bool adapterSucceeded);

    TimerScheduler &m_scheduler;
    Hooks m_hooks;
};

} // namespace norv
