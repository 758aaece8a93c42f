#pragma once

#include "core/monitor/MemoryReclaimExecutor.h"

#include <QObject>
#include <QString>

namespace norv {

/**
 * malloc_trim(0) on the calling thread, then the norv-reclaim helper as a child process on the
 * global thread pool; the outcome comes back to the main thread. The helper's exit status says
 * how it ended and its "released=" line what the session's cgroup gave back.
 */
class LinuxReclaimExecutor final : public QObject, public MemoryReclaimExecutor
{
    Q_OBJECT

public:
    /** `helperPath` empty: the one findHelper() finds. */
    explicit LinuxReclaimExecutor(const QString &helperPath = QString(), QObject *parent = nullptr);

    void reclaimInactiveMemory(std::function<void(MemoryReclaimOutcome)> done) override;

    /** $NORV_RECLAIM_HELPER when set, else installed::helperProgram("norv-reclaim"). */
    static QString findHelper();
    /** The outcome of a helper that exited normally with `exitStatus` and printed `output`. */
    static MemoryReclaimOutcome outcomeOf(int exitStatus, const QByteArray &output);

private:
    QString m_helperPath;
};

} // namespace norv
