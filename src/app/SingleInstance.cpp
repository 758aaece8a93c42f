#include "app/SingleInstance.h"

#include "core/common/NorvPaths.h"
#include "core/diagnostics/NorvLogger.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

namespace norv {

namespace {
const QByteArray kOpenRequest = QByteArrayLiteral("open\n");
}

QString SingleInstance::serverName()
{
    const QByteArray configHash =
        QCryptographicHash::hash(paths::norvConfigDir().toUtf8(), QCryptographicHash::Sha1)
            .toHex()
            .left(12);
    return QStringLiteral("org.norv.app-%1-%2")
        .arg(::getuid())
        .arg(QString::fromLatin1(configHash));
}

bool SingleInstance::forwardToRunningInstance(const QString &serverName)
{
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(500))
        return false;
    socket.write(kOpenRequest);
    socket.waitForBytesWritten(500);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(200);
    return true;
}

SingleInstance::SingleInstance(const QString &serverName, QObject *parent)
    : QObject(parent)
    , m_name(serverName)
{}

bool SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_name)) {
        // Nobody answered on the socket, so it is left over from a process that died.
        QLocalServer::removeServer(m_name);
        if (!m_server->listen(m_name)) {
            qCWarning(NorvLogger::log(NorvLogCategory::app), "Single instance: %s",
                      qUtf8Printable(m_server->errorString()));
            return false;
        }
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *client = m_server->nextPendingConnection()) {
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            connect(client, &QLocalSocket::readyRead, this, [this, client] {
                const QByteArray request = client->readAll();
                if (request.startsWith(kOpenRequest.trimmed()))
                    Q_EMIT openRequested();
            });
        }
    });
    return true;
}

} // namespace norv
