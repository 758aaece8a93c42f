#pragma once

#include <QDBusConnection>
#include <QObject>

namespace norv {

/**
 * Wake from sleep as systemd-logind announces it: PrepareForSleep(false) of
 * org.freedesktop.login1.Manager on the system bus. Only the signal is listened to (no call, no
 * inhibitor), so it never blocks. Main thread.
 */
class LogindSleepWatcher : public QObject
{
    Q_OBJECT

public:
    /** Listens on `bus` (tests pass a private bus with a fake logind). */
    explicit LogindSleepWatcher(QDBusConnection bus = QDBusConnection::systemBus(),
                                QObject *parent = nullptr);

    /** The match rule was accepted by the bus. */
    bool isListening() const { return m_listening; }

signals:
    /** The machine resumed. */
    void wokeFromSleep();
    /** The machine is about to sleep. */
    void goingToSleep();

public slots:
    /** logind's signal (public: QtDBus delivers only to public slots). */
    void onPrepareForSleep(bool starting);

private:
    bool m_listening = false;
};

} // namespace norv
