#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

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
        // The server picks a free display itself and writes its number to standard output:
        // probing for a free number here would race with tests running in parallel.
        m_process.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"),
                               QStringLiteral("-screen"), QStringLiteral("0"),
                               QStringLiteral("640x480x24"), QStringLiteral("-nolisten"),
                               QStringLiteral("tcp")});
        if (!m_process.waitForStarted(5000))
            return;
        QByteArray number;
        while (!number.contains('\n') && m_process.state() == QProcess::Running &&
               m_process.waitForReadyRead(10000))
            number += m_process.readAllStandardOutput();
        number = number.trimmed();
        if (number.isEmpty()) {
            m_process.kill();
            m_process.waitForFinished();
            return;
        }
        m_display = ':' + number;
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
    QProcess m_process;
    QByteArray m_display;
};

} // namespace norv::test
