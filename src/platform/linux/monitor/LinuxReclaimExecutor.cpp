#include "platform/linux/monitor/LinuxReclaimExecutor.h"

#include "core/diagnostics/NorvLogger.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QThreadPool>

#include <malloc.h>

namespace norv {

QString LinuxReclaimExecutor::findHelper()
{
    const QByteArray fromEnv = qgetenv("NORV_RECLAIM_HELPER");
    if (!fromEnv.isEmpty())
        return QString::fromLocal8Bit(fromEnv);
    QStringList candidates;
    if (QCoreApplication::instance()) {
        const QString dir = QCoreApplication::applicationDirPath();
        candidates << dir + QStringLiteral("/norv-reclaim")
                   << dir + QStringLiteral("/../libexec/norv/norv-reclaim");
    }
#ifdef NORV_BUILD_TOOLS_DIR
    candidates << QStringLiteral(NORV_BUILD_TOOLS_DIR "/norv-reclaim/norv-reclaim");
#endif
    for (const QString &candidate : candidates) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable())
            return info.canonicalFilePath();
    }
    return {};
}

LinuxReclaimExecutor::LinuxReclaimExecutor(const QString &helperPath, QObject *parent)
    : QObject(parent)
    , m_helperPath(helperPath)
{}

void LinuxReclaimExecutor::reclaimInactiveMemory(std::function<void(bool succeeded)> done)
{
    ::malloc_trim(0);
    const QString helper = m_helperPath.isEmpty() ? findHelper() : m_helperPath;
    QPointer<LinuxReclaimExecutor> self(this);
    QThreadPool::globalInstance()->start([self, helper, done = std::move(done)] {
        bool succeeded = false;
        if (!helper.isEmpty()) {
            QProcess process;
            process.setProcessChannelMode(QProcess::MergedChannels);
            process.start(helper, {});
            if (process.waitForStarted(5000) && process.waitForFinished(-1)) {
                succeeded = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
                if (!succeeded)
                    qCInfo(NorvLogger::log(NorvLogCategory::monitor), "norv-reclaim: %s",
                           process.readAll().trimmed().constData());
            }
        }
        if (!self)
            return;
        QMetaObject::invokeMethod(
            self.data(), [done, succeeded] { done(succeeded); }, Qt::QueuedConnection);
    });
}

} // namespace norv
