#pragma once

#include "core/base/ChildProcess.h"

#include <QProcess>

namespace norv {

/** ChildProcess over QProcess: fork and exec without a shell, stderr to /dev/null. */
class QtChildProcess : public ChildProcess
{
    Q_OBJECT

public:
    explicit QtChildProcess(QObject *parent = nullptr);
    ~QtChildProcess() override;

    void start(const QString &program, const QStringList &arguments, bool readOutput) override;
    QByteArray readOutput() override;
    void kill() override;
    void stop(std::chrono::milliseconds grace) override;
    bool isRunning() const override;

    static ChildProcessFactory factory();

private:
    QProcess m_process;
};

} // namespace norv
