#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QString>

#include <chrono>

namespace norv::test {

/** Root of the captured fixture trees (tests/data), set by CTest. */
inline QString dataDir()
{
    const QByteArray fromEnv = qgetenv("NORV_TEST_DATA");
    return fromEnv.isEmpty() ? QStringLiteral(NORV_SOURCE_DIR "/tests/data")
                             : QString::fromLocal8Bit(fromEnv);
}

/** Runs queued main-thread tasks until `done` holds or `timeout` passes. */
template <typename Pred>
bool processEventsUntil(Pred done, std::chrono::milliseconds timeout = std::chrono::seconds(5))
{
    QDeadlineTimer deadline(timeout);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

} // namespace norv::test
