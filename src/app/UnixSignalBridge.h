#pragma once

#include <QObject>

class QSocketNotifier;

namespace norv {

/**
 * Turns SIGTERM and SIGINT into a normal quit of the event loop, so the termination steps run.
 * The signal handler only writes a byte to a socket pair; the rest happens on the main thread.
 * One bridge at a time; destroying it gives both signals their default action back.
 */
class UnixSignalBridge : public QObject
{
    Q_OBJECT

public:
    explicit UnixSignalBridge(QObject *parent = nullptr);
    ~UnixSignalBridge() override;

Q_SIGNALS:
    void terminationRequested(int signalNumber);

private:
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace norv
