#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QString>

namespace norv::test {

/** Root of the captured fixture trees (tests/data), set by CTest. */
inline QString dataDir()
{
    const QByteArray fromEnv = qgetenv("NORV_TEST_DATA");
    return fromEnv.isEmpty() ? QStringLiteral(NORV_SOURCE_DIR "/tests/data")
                             : QString::fromLocal8Bit(fromEnv);
}

/** Runs queued main-thread tasks until `done` holds or 5 s pass. */
template <typename Pred> bool processEventsUntil(Pred done)
{
    QDeadlineTimer deadline(5000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

} // namespace norv::test
