/*
 * Adapts QProcess to the ChildProcess interface. QProcess's started, readyReadStandardOutput,
 * finished and errorOccurred signals are forwarded as started, outputReady, exited and
 * failedToStart. Standard error always goes to the null device; standard output either goes there
 * or is kept for readOutput, as start's flag chooses.
 */
#include "platform/linux/common/QtChildProcess.h"

namespace norv {

QtChildProcess::QtChildProcess(QObject *parent)
    : ChildProcess(parent)
{
    m_process.setStandardErrorFile(QProcess::nullDevice());
    connect(&m_process, &QProcess::started, this, &ChildProcess::started);
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &ChildProcess::outputReady);
    connect(&m_process, &QProcess::finished, this,
            [this](int exitCode, QProcess::ExitStatus status) {
                // A crash and a non-zero exit code both count as failure: exited(true) means exit
                // code 0 after a normal exit.
                emit exited(status == QProcess::NormalExit && exitCode == 0);
            });
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // Only FailedToStart is forwarded; a crash arrives through finished as exited(false).
        if (error == QProcess::FailedToStart)
            emit failedToStart(m_process.errorString());
    });
}

QtChildProcess::~QtChildProcess()
{
    // QProcess kills and reaps a child still running when it goes; its last signals must not
    // reach this half-destroyed object.
    m_process.disconnect(this);
}

void QtChildProcess::start(const QString &program, const QStringList &arguments, bool readOutput)
{
    if (readOutput)
        m_process.setReadChannel(QProcess::StandardOutput);
    else
        m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.start(program, arguments);
}

QByteArray QtChildProcess::readOutput()
{
    return m_process.readAllStandardOutput();
}

void QtChildProcess::kill()
{
    if (m_process.state() != QProcess::NotRunning)
        m_process.kill();
}

void QtChildProcess::stop(std::chrono::milliseconds grace)
{
    // Disconnecting first means no exited or other signal is emitted for a process stopped this
    // way.
    m_process.disconnect(this);
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    // Blocks the calling thread for up to grace after the terminate request, then for at most one
    // more second after kill.
    if (!m_process.waitForFinished(int(grace.count()))) {
        m_process.kill();
        m_process.waitForFinished(1000);
    }
}

bool QtChildProcess::isRunning() const
{
    return m_process.state() != QProcess::NotRunning;
}

ChildProcessFactory QtChildProcess::factory()
{
    return [] { return std::make_unique<QtChildProcess>(); };
}

} // namespace norv
