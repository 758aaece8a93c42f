/*
 * Runs memory reclaim in two stages. It first trims the allocator's free memory on the calling
 * thread. It then runs a helper program on a pool thread and turns the helper's exit code and
 * output into an outcome. The callback is queued back to the executor's thread and skipped if the
 * executor has been deleted.
 */
#include "platform/linux/monitor/LinuxReclaimExecutor.h"

#include "core/base/NorvLogger.h"
#include "platform/linux/common/InstalledFiles.h"

#include <QPointer>
#include <QProcess>
#include <QThreadPool>

#include <malloc.h>

namespace norv {

QString LinuxReclaimExecutor::findHelper()
{
    // A non-empty NORV_RECLAIM_HELPER overrides the installed helper location.
    const QByteArray fromEnv = qgetenv("NORV_RECLAIM_HELPER");
    if (!fromEnv.isEmpty())
        return QString::fromLocal8Bit(fromEnv);
    return installed::helperProgram(QStringLiteral("norv-reclaim"));
}

LinuxReclaimExecutor::LinuxReclaimExecutor(const QString &helperPath, QObject *parent)
    : QObject(parent)
    , m_helperPath(helperPath)
{}

MemoryReclaimOutcome LinuxReclaimExecutor::outcomeOf(int exitStatus, const QByteArray &output)
{
    MemoryReclaimOutcome outcome;
    // Exit code 2, 3 or anything other than 0 or 1 returns at once without reading the output; 0
    // and 1 go on to parse it.
    switch (exitStatus) {
    case 0:
        outcome.status = MemoryReclaimStatus::released;
        break;
    case 1:
        outcome.status = MemoryReclaimStatus::nothingReleased;
        break;
    case 2:
        outcome.status = MemoryReclaimStatus::noCgroupV2;
        return outcome;
    case 3:
        outcome.status = MemoryReclaimStatus::noReclaimInterface;
        return outcome;
    default:
        outcome.status = MemoryReclaimStatus::failed;
        return outcome;
    }
    for (const QByteArray &line : output.split('\n')) {
        if (!line.startsWith("released="))
            continue;
        bool ok = false;
        const qint64 bytes = line.mid(9).trimmed().toLongLong(&ok);
        // The last valid released= line wins, and negative or unparsable figures are ignored, e.g.
        // exit 0 with released=1048576 gives released with 1048576 bytes.
        if (ok && bytes >= 0)
            outcome.releasedBytes = bytes;
    }
    // "Released" without a figure is no release.
    if (outcome.status == MemoryReclaimStatus::released && outcome.releasedBytes <= 0)
        outcome.status = MemoryReclaimStatus::nothingReleased;
    return outcome;
}

void LinuxReclaimExecutor::reclaimInactiveMemory(std::function<void(MemoryReclaimOutcome)> done)
{
    ::malloc_trim(0);
    const QString helper = m_helperPath.isEmpty() ? findHelper() : m_helperPath;
    QPointer<LinuxReclaimExecutor> self(this);
    QThreadPool::globalInstance()->start([self, helper, done = std::move(done)] {
        MemoryReclaimOutcome outcome;
        // If there is no helper, or it fails to start, times out or crashes, outcome keeps its
        // default-constructed value.
        if (!helper.isEmpty()) {
            QProcess process;
            process.start(helper, {});
            // Steps of at most 256 MiB finish in seconds; a helper stuck far longer is ended.
            if (process.waitForStarted(5000)) {
                if (!process.waitForFinished(120000)) {
                    process.kill();
                    process.waitForFinished(5000);
                } else if (process.exitStatus() == QProcess::NormalExit) {
                    outcome = outcomeOf(process.exitCode(), process.readAllStandardOutput());
                }
            }
            const QByteArray why = process.readAllStandardError().trimmed().left(2000);
            // Standard error is logged, capped at 2000 bytes, only when nothing was released.
            if (outcome.status != MemoryReclaimStatus::released && !why.isEmpty())
                qCInfo(NorvLogger::log(NorvLogCategory::monitor), "norv-reclaim: %s",
                       why.constData());
        }
        // If the executor was deleted while the helper ran, the callback is skipped; otherwise
        // done runs queued on the executor's thread.
        if (!self)
            return;
        QMetaObject::invokeMethod(
            self.data(), [done, outcome] { done(outcome); }, Qt::QueuedConnection);
    });
}

} // namespace norv
