#pragma once

#include <QSet>
#include <QString>

#include <sys/types.h>

namespace norv {

/**
 * Keeps the norv-fan-guard helper alive while any fan is under manual control. The helper holds
 * the read end of a pipe; when Norv dies in any way (even SIGKILL) the pipe closes and the helper
 * writes every saved control mode back. Main thread only.
 */
class FanGuard
{
public:
    /** `helperPath` empty: looked up next to the program, in ../libexec/norv, then in the build
     *  tree; NORV_FAN_GUARD overrides. */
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

    static QString findHelper();

private:
    bool ensureRunning();
    bool send(const QByteArray &line);
    void shutDown();

    QString m_helperPath;
    pid_t m_pid = -1;
    int m_writeFd = -1;
    QSet<QString> m_tracked;
};

} // namespace norv
