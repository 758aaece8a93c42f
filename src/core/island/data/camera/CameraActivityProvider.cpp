/*
 * Turns the camera watch's device events into a debounced "camera.active" activity. Each event
 * restarts one one-shot confirm timer. The confirm step reads the holder count and the applied
 * settings, and setActive reports only real changes through onChange. start() connects and starts
 * the watch, and stop() disconnects it and drops the state without reporting.
 */
#include "core/island/data/camera/CameraActivityProvider.h"

#include "core/island/data/camera/CameraDeviceWatch.h"

namespace norv {

CameraActivityProvider::CameraActivityProvider(TimerScheduler &scheduler, CameraDeviceWatch *watch,
                                               AppliedIslandSettings applied)
    : m_scheduler(scheduler)
    , m_watch(watch)
    , m_applied(std::move(applied))
{}

CameraActivityProvider::~CameraActivityProvider()
{
    // A pending confirm lambda captures this, so it is cancelled before the object goes away.
    if (m_confirmTimer != 0)
        m_scheduler.cancel(m_confirmTimer);
    QObject::disconnect(m_connection);
}

void CameraActivityProvider::start()
{
    if (m_started || !m_watch)
        return;
    m_started = true;
    m_connection = QObject::connect(m_watch, &CameraDeviceWatch::deviceActivity, m_watch,
                                    [this] { deviceActivity(); });
    m_watch->start();
    // This first call schedules a confirm, so a camera already held at start is reported after
    // kConfirmDelay.
    deviceActivity();
}

void CameraActivityProvider::stop()
{
    if (!m_started)
        return;
    m_started = false;
    QObject::disconnect(m_connection);
    if (m_confirmTimer != 0)
        m_scheduler.cancel(m_confirmTimer);
    m_confirmTimer = 0;
    m_active = false;
    if (m_watch)
        m_watch->stop();
}

void CameraActivityProvider::deviceActivity()
{
    if (!m_started)
        return;
    // Losing the last holder clears at once, but a new holder still waits for confirm(). m_watch
    // is non-null here because start() refuses a null watch.
    if (m_active && m_watch->holderCount() == 0)
        setActive(false);
    if (m_confirmTimer != 0)
        m_scheduler.cancel(m_confirmTimer);
    // Rescheduling on every event means a burst yields one confirm, 1 s after its last event.
    m_confirmTimer = m_scheduler.scheduleOnce(kConfirmDelay, [this] {
        m_confirmTimer = 0;
        confirm();
    });
}

void CameraActivityProvider::confirm()
{
    // With the camera event off in the applied settings, confirm() always clears.
    if (!m_applied().eventCameraEnabled) {
        setActive(false);
        return;
    }
    setActive(m_watch->holderCount() > 0);
}

void CameraActivityProvider::setActive(bool active)
{
    // Equal states return early, so onChange fires only on transitions.
    if (active == m_active)
        return;
    m_active = active;
    if (onChange)
        onChange(active ? std::optional(islandActivities::camera()) : std::nullopt);
}

} // namespace norv
