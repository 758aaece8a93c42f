#include "core/island/data/media/IslandMediaTransport.h"

#include "core/island/data/media/IslandMediaRemoteStream.h"

#include <QProcess>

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
    if (!adapter) {
        finish(command, false);
        return;
    }
    auto *process = new QProcess(this);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // Shared by the exit handler, the error handler and the time limit: the first one decides.
    auto done = std::make_shared<bool>(false);
    auto limit = std::make_shared<TimerScheduler::TimerId>(0);
    auto conclude = [this, command, process, done, limit](bool succeeded) {
        if (*done)
            return;
        *done = true;
        if (*limit != 0)
            m_scheduler.cancel(*limit);
        process->disconnect(this);
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            connect(process, &QProcess::finished, process, &QObject::deleteLater);
        } else {
            process->deleteLater();
        }
        finish(command, succeeded);
    };
    connect(process, &QProcess::finished, this,
            [process, conclude](int exitCode, QProcess::ExitStatus status) {
                Q_UNUSED(process);
                conclude(status == QProcess::NormalExit && exitCode == 0);
            });
    connect(process, &QProcess::errorOccurred, this, [conclude](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            conclude(false);
    });
    *limit = m_scheduler.scheduleOnce(kSendLimit, [conclude] { conclude(false); });
    process->start(*adapter, IslandMediaRemoteStream::sendCommandArguments(int(command)));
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
