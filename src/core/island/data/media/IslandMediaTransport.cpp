/*
 * Sends one transport command per call by running the adapter's send as a child process, without
 * waiting for it. Three things can end a send: the process exiting, failing to start, or the
 * kSendLimit timer. A shared flag lets only the first of them conclude, cancel the timer and
 * dispose of the process. finish() then presses the media key when the adapter did not carry the
 * command, emits commandFinished, and asks for a poll kPollDelay later.
 */
#include "core/island/data/media/IslandMediaTransport.h"

#include "core/island/data/media/IslandMediaRemoteStream.h"

#include <memory>

namespace norv {

IslandMediaTransport::IslandMediaTransport(TimerScheduler &scheduler, Hooks hooks, QObject *parent)
    : QObject(parent)
    , m_scheduler(scheduler)
    , m_hooks(std::move(hooks))
{}

void IslandMediaTransport::send(MediaCommand command)
{
    if (m_hooks.raiseIsland)
        m_hooks.raiseIsland();
    const std::optional<QString> adapter =
        m_hooks.locateAdapter ? m_hooks.locateAdapter() : std::nullopt;
    if (!adapter || !m_hooks.makeProcess) {
        finish(command, false);
        return;
    }
    ChildProcess *process = m_hooks.makeProcess().release();
    process->setParent(this);
    // Shared by the exit handler, the error handler and the time limit: the first one decides.
    auto done = std::make_shared<bool>(false);
    auto limit = std::make_shared<TimerScheduler::TimerId>(0);
    // The exited signal's argument is taken as the success flag; the other two paths pass false. A
    // send still running at 2 s is concluded as failed, so the media key is pressed.
    auto conclude = [this, command, process, done, limit](bool succeeded) {
        if (*done)
            return;
        *done = true;
        if (*limit != 0)
            m_scheduler.cancel(*limit);
        process->disconnect(this);
        if (process->isRunning()) {
            process->kill();
            // A process still running is killed, and it is deleted only after it has exited.
            connect(process, &ChildProcess::exited, process, &QObject::deleteLater);
        } else {
            process->deleteLater();
        }
        finish(command, succeeded);
    };
    connect(process, &ChildProcess::exited, this, conclude);
    connect(process, &ChildProcess::failedToStart, this, [conclude] { conclude(false); });
    *limit = m_scheduler.scheduleOnce(kSendLimit, [conclude] { conclude(false); });
    process->start(*adapter, IslandMediaRemoteStream::sendCommandArguments(int(command)), false);
}

void IslandMediaTransport::finish(MediaCommand command, bool adapterSucceeded)
{
    if (!adapterSucceeded && m_hooks.pressMediaKey)
        m_hooks.pressMediaKey(command);
    emit commandFinished(command, adapterSucceeded);
    m_scheduler.scheduleOnce(kPollDelay, [this] {
        if (m_hooks.requestPoll)
            m_hooks.requestPoll();
    });
}

} // namespace norv
