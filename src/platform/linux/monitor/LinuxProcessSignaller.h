#pragma once

#include "core/monitor/ProcessSignaller.h"

#include <QString>

namespace norv {

/**
 * kill(2) on processes read from /proc: the owner is the uid of /proc/<pid>, the start time is
 * field 22 of /proc/<pid>/stat. `procRoot` lets tests point it at a fixture tree (signals are
 * then still real: tests use their own child processes).
 */
class LinuxProcessSignaller final : public ProcessSignaller
{
public:
    explicit LinuxProcessSignaller(QString procRoot = QStringLiteral("/proc"));

    std::optional<ProcessIdentity> identify(qint32 pid) override;
    bool mayAct(const ProcessIdentity &process) override;
    ProcessSignalResult send(const ProcessIdentity &process, ProcessSignal signal) override;

    /** Field 22 (starttime) of a /proc/<pid>/stat line; the command name may hold spaces and
     *  parentheses, so fields are counted after its last ')'. */
    static std::optional<quint64> startTicksFromStat(const QByteArray &statLine);

private:
    QString m_procRoot;
};

} // namespace norv
