#pragma once

#include "core/base/TimerScheduler.h"
#include "core/island/data/events/IslandActivitySources.h"

#include <QMetaObject>

namespace norv {

class CameraDeviceWatch;

/**
 * Reports "camera.active" while another process of this user holds a video capture device. An
 * open or close event is confirmed 1 s later (so a quick open to list devices does not count);
 * when no holder is left the activity is cleared at once.
 */
class CameraActivityProvider
{
public:
    /** `watch` may be null (no camera detection): the source then only ever clears. */
    CameraActivityProvider(TimerScheduler &scheduler, CameraDeviceWatch *watch,
                           AppliedIslandSettings applied);
    ~CameraActivityProvider();

    static constexpr std::chrono::milliseconds kConfirmDelay{1000};

    /** Watches the devices and checks once, 1 s later, for a camera already in use. */
    void start();
    /** Stops watching; reports nothing (the manager clears the camera itself). */
    void stop();
    bool isStarted() const { return m_started; }
    /** Whether the activity is shown. */
    bool isActive() const { return m_active; }

    ActivityReport onChange;

private:
    void deviceActivity();
    void confirm();
    void setActive(bool active);

    TimerScheduler &m_scheduler;
    CameraDeviceWatch *m_watch;
    AppliedIslandSettings m_applied;
    QMetaObject::Connection m_connection;
    TimerScheduler::TimerId m_confirmTimer = 0;
    bool m_started = false;
    bool m_active = false;
};

} // namespace norv
