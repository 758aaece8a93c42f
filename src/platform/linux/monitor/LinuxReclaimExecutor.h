#pragma once

#include "core/monitor/MemoryReclaimExecutor.h"

#include <QObject>
#include <QString>

namespace norv {

/**
 * malloc_trim(0) on the calling thread, then the norv-reclaim helper as a child process on the
 * global thread pool; the result comes back to the main thread. The helper succeeds on exit
 * status 0.
 */
class LinuxReclaimExecutor final : public QObject, public MemoryReclaimExecutor
{
    Q_OBJECT

public:
    /** `helperPath` empty: NORV_RECLAIM_HELPER, next to the program, ../libexec/norv, build tree.
     */
    explicit LinuxReclaimExecutor(const QString &helperPath = QString(), QObject *parent = nullptr);

    void reclaimInactiveMemory(std::function<void(bool succeeded)> done) override;

    static QString findHelper();

private:
    QString m_helperPath;
};

} // namespace norv
