#pragma once

#include <QMap>
#include <QString>

#include <memory>
#include <sys/types.h>

class QSocketNotifier;

namespace norv {

/**
 * Keeps the norv-fan-guard helper alive while any fan is under manual control. The helper holds
 * the read end of a pipe; when Norv dies in any way (even SIGKILL) the pipe closes and the helper
 * writes every saved control mode back. The helper's standard output is a second pipe that Norv
 * watches: when the helper dies first, Norv notices at once, starts a new one and tells it every
 * tracked file again, so a later crash of Norv still gives the fans back. Main thread only; the
 * death is noticed through the thread's event loop.
 */
class FanGuard
{
public:
    /** `helperPath` empty: $NORV_FAN_GUARD when set, else
     *  installed::helperProgram("norv-fan-guard"). */
    explicit FanGuard(const QString &helperPath = QString());
    ~FanGuard();
    FanGuard(const FanGuard &) = delete;
    FanGuard &operator=(const FanGuard &) = delete;

    /** Asks the helper to write `value` to `path` if Norv dies; starts the helper if needed.
     *  False when the helper cannot be started. */
    bool track(const QString &path, const QString &value);
    /** Norv gave this file back itself; the helper forgets it, and exits when nothing is left. */
    void release(const QString &path);
    bool isRunning() const { return m_pid > 0; }
    /** The running helper's process id; -1 when none runs. */
    pid_t helperPid() const { return m_pid; }
    /** How many helpers were started after one died. */
    int restarts() const { return m_restarts; }

    static QString findHelper();

private:
    bool start();
    bool send(const QByteArray &line);
    void helperGone();
    void closeHelper();
    void shutDown();

    QString m_helperPath;
    pid_t m_pid = -1;
    int m_writeFd = -1;
    int m_lifelineFd = -1;
    std::unique_ptr<QSocketNotifier> m_lifeline;
    QMap<QString, QString> m_tracked;
    int m_restarts = 0;
};

} // namespace norv
