#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>

namespace norv {

/**
 * A child program run directly (no shell), its standard error discarded and its standard output
 * either read as it comes or discarded. Belongs to the thread that created it; its signals arrive
 * there and nothing waits. The Linux implementation is QtChildProcess; tests use scripted fakes.
 */
class ChildProcess : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    /** Starts `program` with `arguments`; started() or failedToStart() follows. */
    virtual void start(const QString &program, const QStringList &arguments, bool readOutput) = 0;
    /** What the child printed since the last call. */
    virtual QByteArray readOutput() = 0;
    /** Kills a running child; exited() follows. */
    virtual void kill() = 0;
    /**
     * Asks a running child to end (SIGTERM), kills it when it has not after `grace`, and returns
     * once it is gone, without emitting exited(). Blocks: for worker threads and shutdown.
     */
    virtual void stop(std::chrono::milliseconds grace) = 0;
    virtual bool isRunning() const = 0;

signals:
    void started();
    void failedToStart(const QString &reason);
    /** Standard output has something to read. */
    void outputReady();
    /** The child ended: `succeeded` when it exited by itself with status 0. */
    void exited(bool succeeded);
};

/** Makes a new child process on the calling thread. */
using ChildProcessFactory = std::function<std::unique_ptr<ChildProcess>()>;

} // namespace norv
