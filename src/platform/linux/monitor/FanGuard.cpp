#include "platform/linux/monitor/FanGuard.h"

#include "core/diagnostics/NorvLogger.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace norv {

namespace {

QString findTool(const char *envName, const QString &name)
{
    const QByteArray fromEnv = qgetenv(envName);
    if (!fromEnv.isEmpty())
        return QString::fromLocal8Bit(fromEnv);
    QStringList candidates;
    if (QCoreApplication::instance()) {
        const QString dir = QCoreApplication::applicationDirPath();
        candidates << dir + QLatin1Char('/') + name
                   << dir + QStringLiteral("/../libexec/norv/") + name;
    }
#ifdef NORV_BUILD_TOOLS_DIR
    candidates << QStringLiteral(NORV_BUILD_TOOLS_DIR "/") + name + QLatin1Char('/') + name;
#endif
    for (const QString &candidate : candidates) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable())
            return info.canonicalFilePath();
    }
    return {};
}

} // namespace

QString FanGuard::findHelper()
{
    return findTool("NORV_FAN_GUARD", QStringLiteral("norv-fan-guard"));
}

FanGuard::FanGuard(const QString &helperPath)
    : m_helperPath(helperPath)
{}

FanGuard::~FanGuard()
{
    // Normal exit with fans still tracked: closing the pipe makes the helper give them back.
    if (m_writeFd >= 0)
        ::close(m_writeFd);
    if (m_pid > 0)
        ::waitpid(m_pid, nullptr, WNOHANG);
}

bool FanGuard::ensureRunning()
{
    if (m_pid > 0) {
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == 0)
            return true;
        // The helper died; start a new one and tell it everything again.
        ::close(m_writeFd);
        m_writeFd = -1;
        m_pid = -1;
    }
    if (m_helperPath.isEmpty())
        m_helperPath = findHelper();
    if (m_helperPath.isEmpty()) {
        qCWarning(NorvLogger::log(NorvLogCategory::monitor),
                  "Fan guard helper not found; fans are not protected against a crash");
        return false;
    }
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    // A guard that died must not kill Norv with SIGPIPE on the next write.
    ::signal(SIGPIPE, SIG_IGN);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    const QByteArray path = m_helperPath.toLocal8Bit();
    char *argv[] = {const_cast<char *>(path.constData()), nullptr};
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, path.constData(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[0]);
    if (rc != 0) {
        ::close(fds[1]);
        qCWarning(NorvLogger::log(NorvLogCategory::monitor), "Cannot start the fan guard: %s",
                  strerror(rc));
        return false;
    }
    m_pid = pid;
    m_writeFd = fds[1];
    return true;
}

bool FanGuard::send(const QByteArray &line)
{
    qsizetype done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(m_writeFd, line.constData() + done, size_t(line.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

bool FanGuard::track(const QString &path, const QString &value)
{
    if (!ensureRunning())
        return false;
    const bool fresh = !m_tracked.contains(path);
    if (fresh)
        m_tracked.insert(path);
    return send("set " + value.toUtf8() + '\t' + path.toUtf8() + '\n');
}

void FanGuard::release(const QString &path)
{
    if (!m_tracked.remove(path) || m_pid <= 0)
        return;
    send("clear\t" + path.toUtf8() + '\n');
    if (m_tracked.isEmpty())
        shutDown();
}

void FanGuard::shutDown()
{
    send("quit\n");
    ::close(m_writeFd);
    m_writeFd = -1;
    ::waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

} // namespace norv
