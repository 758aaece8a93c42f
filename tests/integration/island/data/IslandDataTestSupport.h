/*
 * Holds the helpers shared by the island data integration tests: a private dbus-daemon whose
 * address is exported to children, a wrapper for Python fake processes that print "ready" and quit
 * when their stdin closes, a writer for small shell scripts, and the path of the built media
 * adapter. The bus and the fakes clean up in their destructors, so each lives as a scoped object
 * within a test.
 */
#pragma once

#include "support/TestSupport.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace norv::test {

/** A private session bus for the test's lifetime; also exported to child processes. */
class PrivateSessionBus
{
public:
    /** `configFile`: a bus configuration (empty: the standard session bus). */
    explicit PrivateSessionBus(const QString &configFile = QString())
    {
        // Saved so the destructor can restore it; an empty value is restored as unset.
        m_previous = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        m_daemon.setProgram(QStringLiteral("dbus-daemon"));
        m_daemon.setArguments({configFile.isEmpty() ? QStringLiteral("--session")
                                                    : QStringLiteral("--config-file=") + configFile,
                               QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        m_daemon.setProcessChannelMode(QProcess::SeparateChannels);
        m_daemon.start();
        // On a failed start, the constructor returns with no connection, so isUp() reports false.
        if (!m_daemon.waitForStarted(3000))
            return;
        QElapsedTimer waited;
        waited.start();
        // Polls in 100 ms steps for at most 5 s until the address line has arrived.
        while (!m_daemon.canReadLine() && waited.elapsed() < 5000)
            m_daemon.waitForReadyRead(100);
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        // Exported so that child processes started afterwards, such as the fakes and the adapter,
        // connect to this bus.
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
        // QDBusConnection names are shared across the process, so each instance takes a new one
        // from the counter.
        m_name = QStringLiteral("norv-test-bus-%1").arg(++s_count);
        m_connection =
            std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(m_address, m_name));
    }
    // Drops the connection object before disconnecting its name, then stops the daemon, and only
    // then restores the previous address.
    ~PrivateSessionBus()
    {
        m_connection.reset();
        QDBusConnection::disconnectFromBus(m_name);
        m_daemon.kill();
        m_daemon.waitForFinished(2000);
        if (m_previous.isEmpty())
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        else
            qputenv("DBUS_SESSION_BUS_ADDRESS", m_previous);
    }
    bool isUp() const { return m_connection && m_connection->isConnected(); }
    QString address() const { return m_address; }
    // Requires isUp(): when the daemon did not start, there is no connection to return.
    QDBusConnection &connection() { return *m_connection; }

private:
    inline static int s_count = 0;
    QProcess m_daemon;
    QString m_address;
    QString m_name;
    QByteArray m_previous;
    std::unique_ptr<QDBusConnection> m_connection;
};

/** A Python fake from tests/data/island/data/fakes, run by Debian's /usr/bin/python3. */
class PythonFake
{
public:
    PythonFake(const QString &script, const QStringList &args)
    {
        m_process.setProgram(QStringLiteral("/usr/bin/python3"));
        m_process.setArguments(
            QStringList{dataDir() + QStringLiteral("/island/data/fakes/") + script} + args);
        m_process.start();
        // Ready only when the process started within 3 s and printed "ready" before
        // processEventsUntil gave up.
        m_ready = m_process.waitForStarted(3000) &&
                  processEventsUntil([this] { return output().contains("ready"); });
    }
    ~PythonFake() { stop(); }
    // Does nothing once the process has ended; otherwise it closes stdin, waits 3 s, kills the
    // process if it is still running and waits 1 s more.
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.closeWriteChannel(); // the fake quits when its stdin closes
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(1000);
    }
    bool ready() const { return m_ready; }
    QByteArray output()
    {
        // readAllStandardOutput drains what it reads, so it is appended here so that later calls
        // still see earlier text.
        m_output += m_process.readAllStandardOutput();
        return m_output;
    }
    QProcess &process() { return m_process; }

private:
    QProcess m_process;
    QByteArray m_output;
    bool m_ready = false;
};

/** Writes an executable shell script into `dir`. */
inline QString writeScript(const QTemporaryDir &dir, const QString &name, const QByteArray &body)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write("#!/bin/sh\n" + body);
    file.close();
    // Only the owner may read, write or run the script.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

/** The media adapter built next to these tests (the same build tree, plain or sanitized). */
inline QString builtMediaAdapter()
{
    // Resolved against the folder of the running test binary, so it follows whichever build tree
    // that binary belongs to.
    return QCoreApplication::applicationDirPath() +
           QStringLiteral("/../src/tools/norv-media-adapter/norv-media-adapter");
}

} // namespace norv::test
