/*
 * Starts a throwaway D-Bus session daemon and reads the address it prints. It then launches the
 * Python fake portal with that address in its environment, and opens a Qt connection to the same
 * bus once the script reports it is ready. Tests hand bus() to the code under test and drive or
 * inspect the fake through call(). Every early return in the constructor leaves m_bus empty, and
 * that is what ready() reports.
 */
#pragma once

#include "support/TestSupport.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QProcess>
#include <QStandardPaths>

namespace norv::test {

/**
 * A private session bus (its own dbus-daemon) with the fake GlobalShortcuts portal of
 * tests/data/shortcuts/fake_portal.py on it, run by Debian's /usr/bin/python3 (which has
 * python3-dbus and python3-gi). ready() is false when either could not start.
 */
class FakePortalBus
{
public:
    explicit FakePortalBus(const QStringList &portalArguments = {})
    {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            return;
        // --print-address=1 writes the new bus's address to standard output, the channel read
        // below, and --nofork keeps the daemon as this child process so the destructor can stop
        // it.
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"),
                        QStringLiteral("--print-address=1")});
        if (!m_daemon.waitForReadyRead(5000))
            return;
        m_address = QString::fromLatin1(m_daemon.readLine()).trimmed();

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Pointing DBUS_SESSION_BUS_ADDRESS at the private bus makes the script register there
        // instead of on the user's own session bus.
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
        m_portal.setProcessEnvironment(environment);
        m_portal.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_portal.start(QStringLiteral("/usr/bin/python3"),
                       QStringList{dataDir() + QStringLiteral("/shortcuts/fake_portal.py")} +
                           portalArguments);
        // The script must print a line starting with "ready" once its objects are on the bus; any
        // other first line, or none within ten seconds, leaves the object not ready.
        if (!m_portal.waitForReadyRead(10000) || !m_portal.readLine().startsWith("ready"))
            return;
        // Qt hands back the existing connection when a name is reused, so each instance in the
        // process gets a numbered name of its own.
        static int counter = 0;
        m_name = QStringLiteral("norv-fake-portal-%1").arg(++counter);
        m_bus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(m_address, m_name));
    }

    ~FakePortalBus()
    {
        m_bus.reset();
        if (!m_name.isEmpty())
            QDBusConnection::disconnectFromBus(m_name);
        for (QProcess *process : {&m_portal, &m_daemon}) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(3000))
                    process->kill();
            }
        }
    }

    bool ready() const { return m_bus && m_bus->isConnected(); }
    QDBusConnection bus() const { return *m_bus; }

    /** Calls a method of the fake's test interface and returns its reply's first value. */
    QVariant call(const QString &method, const QVariantList &arguments = {}) const
    {
        QDBusMessage message =
            QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.portal.Desktop"),
                                           QStringLiteral("/org/freedesktop/portal/desktop"),
                                           QStringLiteral("org.norv.test.FakePortal"), method);
        message.setArguments(arguments);
        const QDBusMessage reply = m_bus->call(message, QDBus::Block, 5000);
        // An error reply, or one without arguments, gives an invalid QVariant here, so callers see
        // an empty list or false.
        return reply.arguments().value(0);
    }

private:
    QProcess m_daemon;
    QProcess m_portal;
    QString m_address;
    QString m_name;
    std::unique_ptr<QDBusConnection> m_bus;
};

} // namespace norv::test
