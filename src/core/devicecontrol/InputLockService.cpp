#include "core/devicecontrol/InputLockService.h"

#include "core/common/Clock.h"
#include "core/devicecontrol/DeviceControlPlatform.h"
#include "core/devicecontrol/InputEventSink.h"
#include "core/devicecontrol/InputEventTap.h"
#include "core/diagnostics/NorvLogger.h"
#include "core/permissions/PermissionBackend.h"
#include "core/settings/AppConfiguration.h"

#include <QMetaObject>
#include <QPointer>

#include <atomic>
#include <linux/input-event-codes.h>
#include <mutex>

namespace norv {

// What the tap thread sees of the service: the two switches as atomics, the run whose tap is
// installed, and a way back to the main thread that is cut when the service goes away.
class InputLockService::Bridge final : public InputEventSink
{
public:
    explicit Bridge(InputLockService *service)
        : m_service(service)
    {}

    InputEventDecision handleEvent(const InputEvent &event) override
    {
        return decide(keyboardLocked.load(std::memory_order_relaxed),
                      trackpadLocked.load(std::memory_order_relaxed), event);
    }
    void tapInstalled(quint64 run) override { installedRun.store(run); }
    void tapRemoved(quint64 run) override
    {
        // Only the run's own record is cleared: a newer run may already have installed its tap.
        quint64 expected = run;
        installedRun.compare_exchange_strong(expected, 0);
    }
    void tapFailed(quint64 run, const QString &reasonKey) override
    {
        std::lock_guard lock(m_mutex);
        if (!m_service)
            return;
        QPointer<InputLockService> service = m_service;
        QMetaObject::invokeMethod(
            m_service,
            [service, run, reasonKey] {
                if (service)
                    service->tapFailed(run, reasonKey);
            },
            Qt::QueuedConnection);
    }
    void detach()
    {
        std::lock_guard lock(m_mutex);
        m_service = nullptr;
    }

    std::atomic<bool> keyboardLocked{false};
    std::atomic<bool> trackpadLocked{false};
    std::atomic<quint64> installedRun{0};

private:
    std::mutex m_mutex;
    InputLockService *m_service;
};

InputLockService::InputLockService(PermissionBackend &permissions,
                                   std::shared_ptr<InputEventTapFactory> taps,
                                   CommandKeyState &commandKey, TimerScheduler &scheduler,
                                   const Clock &clock, AppConfiguration &config, QObject *parent)
    : QObject(parent)
    , m_permissions(permissions)
    , m_commandKey(commandKey)
    , m_scheduler(scheduler)
    , m_clock(clock)
    , m_config(config)
    , m_bridge(std::make_shared<Bridge>(this))
    , m_runner(std::move(taps))
{}

InputLockService::~InputLockService()
{
    m_bridge->detach();
    unlockAll();
    stopPermissionPolling();
}

InputLockService &InputLockService::shared()
{
    static auto *instance =
        new InputLockService(PermissionBackend::shared(), DeviceControlPlatform::tapFactory(),
                             DeviceControlPlatform::commandKeyState(), TimerScheduler::mainThread(),
                             Clock::system(), AppConfiguration::shared());
    return *instance;
}

QString InputLockService::limitationNotice()
{
    return QStringLiteral(
        "Linux has no switch that turns off only the built-in keyboard or touchpad. Norv takes "
        "exclusive hold of every keyboard (or every mouse and touchpad) under /dev/input, "
        "including external USB and Bluetooth devices and devices plugged in during the lock, "
        "and passes on only the events the lock allows. Buttons that the kernel reports as "
        "separate devices (power, lid, volume) are not locked, and neither is input that does "
        "not come from /dev/input, such as remote desktop sessions.");
}

void InputLockService::setKeyboardLock(bool on)
{
    setKeyboardLocked(on);
    if (on)
        setTrackpadLocked(false);
    reconcile();
}

void InputLockService::setTrackpadLock(bool on)
{
    setTrackpadLocked(on);
    if (on)
        setKeyboardLocked(false);
    reconcile();
}

void InputLockService::reconcile()
{
    if (m_keyboardLocked)
        activate(InputLockMode::keyboard);
    else if (m_trackpadLocked)
        activate(InputLockMode::trackpad);
    else
        unlockAll();
}

void InputLockService::activate(InputLockMode mode)
{
    const bool accessibility = m_permissions.accessibilityGranted();
    const bool inputMonitoring = m_permissions.inputMonitoringGranted();
    if (!accessibility || !inputMonitoring) {
        // The switch stays on and a tap already in place stays in place.
        setState(InputLockState::permissionRequired(!accessibility, !inputMonitoring));
        return;
    }
    // A lock that already runs for this device is kept as it is: re-creating it on every
    // permission poll would restart the automatic unlock each second, so it would never fire.
    if (m_state.kind == InputLockState::Kind::active && m_state.mode == mode && m_currentRun != 0)
        return;

    stopTap();
    m_currentRun = m_runner.start(mode, m_bridge);
    const qint64 seconds = std::min(m_config.deviceAutoUnlockSeconds(), kMaxAutoUnlockSeconds);
    scheduleAutoUnlock(seconds);
    startEmergencyMonitor();
    std::optional<QDateTime> expiresAt;
    if (seconds >= 1)
        expiresAt = m_clock.now().addSecs(seconds);
    setState(InputLockState::active(mode, expiresAt));
}

void InputLockService::stopTap()
{
    m_runner.stop();
    m_currentRun = 0;
    m_scheduler.cancel(m_emergencyTimer);
    m_emergencyTimer = 0;
}

void InputLockService::unlockAll()
{
    setKeyboardLocked(false);
    setTrackpadLocked(false);
    stopTap();
    m_scheduler.cancel(m_autoUnlockTimer);
    m_autoUnlockTimer = 0;
    setState(InputLockState::idle());
}

void InputLockService::scheduleAutoUnlock(qint64 seconds)
{
    m_scheduler.cancel(m_autoUnlockTimer);
    m_autoUnlockTimer = 0;
    if (seconds < 1)
        return;
    m_autoUnlockTimer = m_scheduler.scheduleOnce(std::chrono::seconds(seconds), [this] {
        m_autoUnlockTimer = 0;
        unlockAll();
    });
}

void InputLockService::startEmergencyMonitor()
{
    m_scheduler.cancel(m_emergencyTimer);
    // Samples of an earlier lock must not combine with a press during this one.
    m_commandPressTimes.clear();
    m_emergencyTimer = m_scheduler.scheduleRepeating(kEmergencyTick, [this] { emergencyTick(); });
}

void InputLockService::emergencyTick()
{
    // Polled rather than taken from delivered events: the lock swallows those.
    if (m_commandKey.isCommandKeyDown()) {
        const QDateTime now = m_clock.now();
        m_commandPressTimes.append(now);
        m_commandPressTimes.removeIf(
            [&now](const QDateTime &sample) { return sample.msecsTo(now) >= kEmergencyMaxSpanMs; });
    }
    if (m_commandPressTimes.size() < 2)
        return;
    const qint64 span = m_commandPressTimes.first().msecsTo(m_commandPressTimes.last());
    if (span >= kEmergencyMinSpanMs && span <= kEmergencyMaxSpanMs) {
        unlockAll();
        m_commandPressTimes.clear();
    }
}

void InputLockService::refreshPermissionState()
{
    if (m_keyboardLocked || m_trackpadLocked)
        reconcile();
}

void InputLockService::startPermissionPolling()
{
    m_scheduler.cancel(m_permissionPollTimer);
    m_permissionPollTimer = m_scheduler.scheduleRepeating(kPermissionPollInterval, [this] {
        if (m_keyboardLocked || m_trackpadLocked)
            reconcile();
    });
}

void InputLockService::stopPermissionPolling()
{
    m_scheduler.cancel(m_permissionPollTimer);
    m_permissionPollTimer = 0;
}

void InputLockService::markTapUnavailable(const QString &reasonKey)
{
    qCCritical(NorvLogger::log(NorvLogCategory::device), "Event tap unavailable for input lock");
    setState(InputLockState::unavailable(reasonKey));
    setKeyboardLocked(false);
    setTrackpadLocked(false);
}

void InputLockService::tapFailed(quint64 run, const QString &reasonKey)
{
    // A run that was stopped or replaced in the meantime no longer speaks for the lock.
    if (run == 0 || run != m_currentRun)
        return;
    markTapUnavailable(reasonKey);
}

InputEventDecision InputLockService::handleEvent(const InputEvent &event) const
{
    return decide(m_bridge->keyboardLocked.load(std::memory_order_relaxed),
                  m_bridge->trackpadLocked.load(std::memory_order_relaxed), event);
}

namespace {

bool isKeyboardKey(quint16 code)
{
    return (code >= KEY_ESC && code < BTN_MISC) || (code >= KEY_OK && code < BTN_DPAD_UP) ||
           (code >= KEY_ALS_TOGGLE && code < BTN_TRIGGER_HAPPY);
}

bool isPointerButton(quint16 code)
{
    // Mouse buttons, and the touch and tool buttons of touchpads, tablets and touchscreens.
    return (code >= BTN_MOUSE && code < BTN_JOYSTICK) || (code >= BTN_DIGI && code < BTN_WHEEL);
}

} // namespace

InputEventDecision InputLockService::decide(bool keyboardLocked, bool trackpadLocked,
                                            const InputEvent &event)
{
    if (keyboardLocked && event.type == EV_KEY && isKeyboardKey(event.code))
        return InputEventDecision::swallow;
    if (trackpadLocked) {
        if (event.type == EV_REL || event.type == EV_ABS)
            return InputEventDecision::swallow;
        if (event.type == EV_KEY && isPointerButton(event.code))
            return InputEventDecision::swallow;
    }
    return InputEventDecision::pass;
}

bool InputLockService::hasEventTap() const
{
    return m_bridge->installedRun.load() != 0;
}

void InputLockService::setState(const InputLockState &state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged();
}

void InputLockService::setKeyboardLocked(bool value)
{
    m_bridge->keyboardLocked.store(value);
    if (m_keyboardLocked == value)
        return;
    m_keyboardLocked = value;
    emit keyboardLockedChanged();
}

void InputLockService::setTrackpadLocked(bool value)
{
    m_bridge->trackpadLocked.store(value);
    if (m_trackpadLocked == value)
        return;
    m_trackpadLocked = value;
    emit trackpadLockedChanged();
}

} // namespace norv
