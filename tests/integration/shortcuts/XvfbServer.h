#pragma once

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

namespace norv::test {

/** A private Xvfb server for the life of the object; display() is empty when none started. */
class XvfbServer
{
public:
    XvfbServer()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return;
        // Tests run in parallel, and two servers started on the same free-looking display steal
        // each other's socket (Xvfb's own -displayfd search races the same way), so starting is
        // serialised between test processes. Numbers from 150 stay clear of the end-to-end
        // checks' range. -noreset: by default the server resets when its last client leaves
        // (xdotool, between two steps of a test) and refuses connections meanwhile.
        QLockFile starting(lockPath());
        starting.setStaleLockTime(30000);
        if (!starting.tryLock(30000))
            return;
        for (int n = 150; n < 200; ++n) {
            if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) ||
                QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
                continue;
            m_process.start(xvfb, {QStringLiteral(":%1").arg(n), QStringLiteral("-screen"),
                                   QStringLiteral("0"), QStringLiteral("640x480x24"),
                                   QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                   QStringLiteral("-noreset")});
            if (!m_process.waitForStarted(5000))
                return;
            for (int i = 0; i < 200 && m_process.state() == QProcess::Running; ++i) {
                if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) &&
                    QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n))) {
                    m_display = QStringLiteral(":%1").arg(n).toLatin1();
                    return;
                }
                QThread::msleep(25);
            }
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    ~XvfbServer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(3000))
                m_process.kill();
        }
    }

    QByteArray display() const { return m_display; }

    /** Runs xdotool against this display; true when it ran and succeeded. */
    bool xdotool(const QStringList &arguments) const
    {
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_display));
        tool.setProcessEnvironment(environment);
        tool.start(QStringLiteral("xdotool"), arguments);
        return tool.waitForFinished(10000) && tool.exitStatus() == QProcess::NormalExit &&
               tool.exitCode() == 0;
    }

private:
    static QString lockPath()
    {
        return QDir::temp().filePath(QStringLiteral("norv-tests-xvfb.lock"));
    }

    QProcess m_process;
    QByteArray m_display;
};

} // namespace norv::test
