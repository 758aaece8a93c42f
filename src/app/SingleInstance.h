#pragma once

#include <QObject>

class QLocalServer;

namespace norv {

/**
 * One Norv per user and configuration directory. The first process listens on a local socket; a
 * later launch hands its request ("open") to it and exits.
 */
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    /** The socket name for the current user and configuration directory. */
    static QString serverName();

    /** Asks a running Norv to come forward; true when one answered. Waits at most ~1 s. */
    static bool forwardToRunningInstance(const QString &serverName);

    explicit SingleInstance(const QString &serverName, QObject *parent = nullptr);
    /** Starts listening; false (logged) when the socket cannot be set up. */
    bool listen();

Q_SIGNALS:
    /** Another launch asked the running process to bring its main window forward. */
    void openRequested();

private:
    QString m_name;
    QLocalServer *m_server = nullptr;
};

} // namespace norv
