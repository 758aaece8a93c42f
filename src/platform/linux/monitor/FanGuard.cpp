/*
 * Runs and watches a helper process that is told which fan mode files to write back and with what
 * values. Commands go as newline-ended text lines ("set", "clear", "quit") through a pipe into the
 * helper's standard input, and a second pipe from its standard output is watched only for
 * end-of-file. m_tracked mirrors every set line still in force, so a replacement helper started
 * from helperGone or track hears all of it again. release and shutDown end the helper once nothing
 * is tracked.
 */
#include "platform/linux/monitor/FanGuard.h"

#include "core/base/NorvLogger.h"
#include "platform/linux/common/InstalledFiles.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace norv {

namespace {

// A non-empty environment variable wins over the installed helper location.
QString findTool(const char *envName, const QString &name)
{
    const QByteArray fromEnv = qgetenv(envName);
    if (!fromEnv.isEmpty())
        return QString::fromLocal8Bit(fromEnv);
    return installed::helperProgram(name);
}

// Example: path /x/pwm1_enable and value 2 give the line "set 2", a tab, "/x/pwm1_enable" and a
// newline.
QByteArray setLine(const QString &path, const QString &value)
{
    return "set " + value.toUtf8() + '\t' + path.toUtf8() + '\n';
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
    // The notifier goes first so it never watches a descriptor that is about to be closed.
    m_lifeline.reset();
    // Normal exit with fans still tracked: closing the pipe makes the helper give them back.
    if (m_writeFd >= 0)
        ::close(m_writeFd);
    if (m_lifelineFd >= 0)
        ::close(m_lifelineFd);
    // WNOHANG: an already-ended helper is reaped, but a live one is never waited for.
    if (m_pid > 0)
        ::waitpid(m_pid, nullptr, WNOHANG);
}

bool FanGuard::start()
{
    if (m_helperPath.isEmpty())
        m_helperPath = findHelper();
    if (m_helperPath.isEmpty()) {
        qCWarning(NorvLogger::log(NorvLogCategory::monitor),
                  "Fan guard helper not found; fans are not protected against a crash");
        return false;
    }
    int commands[2];
    int lifeline[2];
    // O_CLOEXEC keeps these ends out of other children; dup2 in the spawn actions gives the helper
    // copies without the flag.
    if (::pipe2(commands, O_CLOEXEC) != 0)
        return false;
    // O_NONBLOCK lets helperGone probe the read end without blocking the event loop.
    if (::pipe2(lifeline, O_CLOEXEC | O_NONBLOCK) != 0) {
        ::close(commands[0]);
        ::close(commands[1]);
        return false;
    }
    // A guard that died must not kill Norv with SIGPIPE on the next write.
    ::signal(SIGPIPE, SIG_IGN);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The helper's stdin becomes the command pipe's read end and its stdout the lifeline's write
    // end.
    posix_spawn_file_actions_adddup2(&actions, commands[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, lifeline[1], STDOUT_FILENO);
    const QByteArray path = m_helperPath.toLocal8Bit();
    char *argv[] = {const_cast<char *>(path.constData()), nullptr};
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, path.constData(), &actions, nullptr, argv, environ);
    // Norv's copies of the helper's ends are closed whatever the outcome, so end-of-file on the
    // lifeline comes only when the helper's own copy closes.
    posix_spawn_file_actions_destroy(&actions);
    ::close(commands[0]);
    ::close(lifeline[1]);
    if (rc != 0) {
        ::close(commands[1]);
        ::close(lifeline[0]);
        qCWarning(NorvLogger::log(NorvLogCategory::monitor), "Cannot start the fan guard: %s",
                  strerror(rc));
        return false;
    }
    m_pid = pid;
    m_writeFd = commands[1];
    m_lifelineFd = lifeline[0];
    // The helper never writes to its output: the only event on this end is its end-of-file.
    m_lifeline = std::make_unique<QSocketNotifier>(m_lifelineFd, QSocketNotifier::Read);
    QObject::connect(m_lifeline.get(), &QSocketNotifier::activated, m_lifeline.get(),
                     [this] { helperGone(); });
    return true;
}

void FanGuard::closeHelper()
{
    if (m_lifeline) {
        m_lifeline->setEnabled(false);
        // Deleted later: this may run inside the notifier's own signal.
        m_lifeline.release()->deleteLater();
    }
    if (m_writeFd >= 0)
        ::close(m_writeFd);
    if (m_lifelineFd >= 0)
        ::close(m_lifelineFd);
    m_writeFd = -1;
    m_lifelineFd = -1;
}

void FanGuard::helperGone()
{
    char byte;
    const ssize_t n = ::read(m_lifelineFd, &byte, 1);
    // Bytes or a transient error mean the helper is still there; only end-of-file or another error
    // goes on to reaping it.
    if (n > 0 || (n < 0 && (errno == EAGAIN || errno == EINTR)))
        return;
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    qCWarning(NorvLogger::log(NorvLogCategory::monitor),
              "The fan guard (pid %d) ended unexpectedly (%s %d)", int(m_pid),
              WIFSIGNALED(status) ? "signal" : "status",
              WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status));
    closeHelper();
    m_pid = -1;
    // With nothing tracked no fan is forced, so no replacement is started.
    if (m_tracked.isEmpty())
        return;
    // Fans are still forced: without a new guard a crash of Norv would leave them so.
    if (!start())
        return;
    // Counts only replacements that actually started.
    ++m_restarts;
    for (auto it = m_tracked.cbegin(); it != m_tracked.cend(); ++it)
        send(setLine(it.key(), it.value()));
}

bool FanGuard::send(const QByteArray &line)
{
    // Writes until the whole line is out, retrying after EINTR; a zero or failed write returns
    // false, and with SIGPIPE ignored a closed pipe shows up here as a failed write.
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
    // A nonzero result means the child has ended and is reaped now, or waitpid failed; either way
    // the old helper is dropped.
    if (m_pid > 0 && ::waitpid(m_pid, nullptr, WNOHANG) != 0) {
        // Died before its end-of-file was seen; the fresh helper hears about every file below.
        closeHelper();
        m_pid = -1;
    }
    // Inserted first so the replay below includes this path; a repeated path replaces its old
    // value.
    m_tracked.insert(path, value);
    if (m_pid <= 0) {
        if (!start())
            return false;
        bool ok = true;
        // Every line is attempted even after a failure; the result is false if any of them failed.
        for (auto it = m_tracked.cbegin(); it != m_tracked.cend(); ++it)
            ok = send(setLine(it.key(), it.value())) && ok;
        return ok;
    }
    return send(setLine(path, value));
}

void FanGuard::release(const QString &path)
{
    // An unknown path or no running helper sends nothing.
    if (!m_tracked.remove(path) || m_pid <= 0)
        return;
    send("clear\t" + path.toUtf8() + '\n');
    if (m_tracked.isEmpty())
        shutDown();
}

void FanGuard::shutDown()
{
    // quit goes out before the pipe closes, and the blocking waitpid then reaps the helper.
    send("quit\n");
    const pid_t pid = m_pid;
    closeHelper();
    ::waitpid(pid, nullptr, 0);
    m_pid = -1;
}

} // namespace norv
