/*
 * Identifies processes by pid, owner and start time read from a proc tree, and sends them SIGTERM
 * or SIGKILL. identify takes the owner from the pid's directory and the start time from its stat
 * file. send checks the identity again and signals only when the start time still matches and
 * mayAct allows it, which tells a reused pid apart from the process that was identified.
 */
#include "platform/linux/monitor/LinuxProcessSignaller.h"

#include "core/base/NorvLogger.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace norv {

LinuxProcessSignaller::LinuxProcessSignaller(QString procRoot)
    : m_procRoot(std::move(procRoot))
{}

std::optional<quint64> LinuxProcessSignaller::startTicksFromStat(const QByteArray &statLine)
{
    const qsizetype close = statLine.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    // After ") " come field 3 (state) onwards; starttime is field 22, the 20th of those.
    const QList<QByteArray> fields = statLine.mid(close + 1).simplified().split(' ');
    // Index 19 of the fields after ) is field 22, since field 3 sits at index 0; simplified()
    // first collapses repeated spaces and the trailing newline.
    if (fields.size() < 20)
        return std::nullopt;
    bool ok = false;
    const quint64 ticks = fields.at(19).toULongLong(&ok);
    return ok ? std::optional<quint64>(ticks) : std::nullopt;
}

std::optional<ProcessIdentity> LinuxProcessSignaller::identify(qint32 pid)
{
    if (pid <= 0)
        return std::nullopt;
    const QString dir = m_procRoot + QLatin1Char('/') + QString::number(pid);
    struct stat info
    {};
    // The owner of the pid's directory is taken as the process's uid; a missing directory means no
    // such process.
    if (::stat(QFile::encodeName(dir).constData(), &info) != 0)
        return std::nullopt;
    QFile stat(dir + QStringLiteral("/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const std::optional<quint64> start = startTicksFromStat(stat.read(4096));
    if (!start)
        return std::nullopt;
    return ProcessIdentity{pid, quint32(info.st_uid), *start};
}

bool LinuxProcessSignaller::mayAct(const ProcessIdentity &process)
{
    // Refuses this process itself and any process owned by another uid.
    return process.pid > 0 && process.pid != qint32(::getpid()) &&
           process.uid == quint32(::getuid());
}

ProcessSignalResult LinuxProcessSignaller::send(const ProcessIdentity &process,
                                                ProcessSignal signal)
{
    // kill() with 0 or a negative pid signals whole process groups: never let that through.
    if (process.pid <= 0 || process.pid == qint32(::getpid()))
        return ProcessSignalResult::refused;
    const std::optional<ProcessIdentity> now = identify(process.pid);
    // A changed start time means the pid now belongs to another process, which is reported as gone
    // rather than signalled.
    if (!now || now->startTicks != process.startTicks)
        return ProcessSignalResult::noSuchProcess;
    if (!mayAct(*now))
        return ProcessSignalResult::notPermitted;
    const int number = signal == ProcessSignal::kill ? SIGKILL : SIGTERM;
    if (::kill(pid_t(process.pid), number) == 0) {
        qCInfo(NorvLogger::log(NorvLogCategory::monitor), "Sent signal %d to process %d", number,
               int(process.pid));
        return ProcessSignalResult::sent;
    }
    const int error = errno;
    qCWarning(NorvLogger::log(NorvLogCategory::monitor), "Signal %d to process %d failed: %s",
              number, int(process.pid), std::strerror(error));
    if (error == EPERM)
        return ProcessSignalResult::notPermitted;
    if (error == ESRCH)
        return ProcessSignalResult::noSuchProcess;
    return ProcessSignalResult::refused;
}

} // namespace norv
