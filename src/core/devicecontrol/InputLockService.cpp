/*
 * Keeps the two lock switches, the permission check, the automatic unlock timer and the tap runner
 * in step on the main thread, and hands the tap thread only what it needs through Bridge. Setting
 * a switch stores it both in the service's fields and in Bridge's atomics, then reconcile() either
 * activates the one device whose switch is on or unlocks everything. activate() reads the
 * permissions, stops any earlier tap, works out the deadline and starts a run whose number becomes
 * m_currentRun. Reports from the tap thread come back queued and are dropped unless they carry
 * that number, so a stopped or replaced run cannot change the state.
 */
#include "core/devicecontrol/InputLockService.h"

#include "core/base/Clock.h"
#include "core/base/NorvLogger.h"
#include "core/devicecontrol/InputEventSink.h"
#include "core/devicecontrol/InputEventTap.h"
#include "core/diagnostics/DiagnosticsSink.h"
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

    // Reads the bridge's atomics rather than the service, so the tap thread never touches
    // main-thread fields; each flag is read on its own and guards no other data, so relaxed loads
    // are used.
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
        // Example: run 3 reports removal after run 4 installed its tap; installedRun holds 4, the
        // exchange expects 3, fails and leaves 4 in place.
        installedRun.compare_exchange_strong(expected, 0);
    }
    void tapFailed(quint64 run, const QString &reasonKey) override
    {
        toService(
            [run, reasonKey](InputLockService &service) { service.tapFailed(run, reasonKey); });
    }
    // Why the run ended is not passed on; deadline, gesture and stop all lead the service to
    // unlockAll() and idle.
    void tapEnded(quint64 run, InputLockEnd) override
    {
        toService([run](InputLockService &service) { service.tapEnded(run); });
    }
    void grabbedDevicesChanged(quint64 run, int count) override
    {
        toService([run, count](InputLockService &service) { service.tapGrabbed(run, count); });
    }
    // Takes the same mutex as toService(), so once detach() returns no further call can be queued
    // to the service; the destructor calls it first for that reason.
    void detach()
    {
        std::lock_guard lock(m_mutex);
        m_service = nullptr;
    }

    std::atomic<bool> keyboardLocked{false};
    std::atomic<bool> trackpadLocked{false};
    std::atomic<quint64> installedRun{0};

private:
    // Queued, so a stalled main thread never holds up the tap thread.
    template <typename Action> void toService(Action action)
    {
        std::lock_guard lock(m_mutex);
        if (!m_service)
            return;
        // The QPointer covers the gap between posting and running: if the service is destroyed
        // after the call is queued, the lambda finds it null and skips the action.
        QPointer<InputLockService> service = m_service;
        // With m_service as the context object, Qt runs the lambda on the service's thread,
        // whichever thread posted it.
        QMetaObject::invokeMethod(
            m_service,
            [service, action] {
                if (service)
                    action(*service);
            },
            Qt::QueuedConnection);
    }

    std::mutex m_mutex;
    // Read and cleared only under m_mutex; null after detach().
    InputLockService *m_service;
};

// m_bridge is declared before m_runner, so it exists when the runner is built; the first
// permission read emits nothing, since no receiver can be connected yet.
InputLockService::InputLockService(PermissionBackend &permissions,
                                   std::shared_ptr<InputEventTapFactory> taps,
                                   TimerScheduler &scheduler, const Clock &clock,
                                   AppConfiguration &config, DiagnosticsSink *diagnostics,
                                   QObject *parent)
    : QObject(parent)
    , m_permissions(permissions)
    , m_taps(std::move(taps))
    , m_scheduler(scheduler)
    , m_clock(clock)
    , m_config(config)
    , m_diagnostics(diagnostics)
    , m_bridge(std::make_shared<Bridge>(this))
    , m_runner(m_taps, clock)
{
    m_access = {m_permissions.accessibilityGranted(), m_permissions.inputMonitoringGranted()};
}

// Detaching first means the stop inside unlockAll() queues nothing to a dying object; the poll is
// cancelled because its callback captures this, and m_runner's own destructor, which runs after
// this body, waits for the run threads.
InputLockService::~InputLockService()
{
    m_bridge->detach();
    unlockAll();
    stopPermissionPolling();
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

// Keyboard is tested first; turning either switch on clears the other, so at most one is on here.
void InputLockService::reconcile()
{
    if (m_keyboardLocked)
        activate(InputLockMode::keyboard);
    else if (m_trackpadLocked)
        activate(InputLockMode::trackpad);
    else
        unlockAll();
}

// Both permissions are read fresh on every call, and accessChanged fires only when one differs
// from the last read, so a poll every second stays silent while nothing changes.
InputLockService::Access InputLockService::readAccess()
{
    const Access access{m_permissions.accessibilityGranted(),
                        m_permissions.inputMonitoringGranted()};
    if (access != m_access) {
        m_access = access;
        emit accessChanged();
    }
    return access;
}

void InputLockService::activate(InputLockMode mode)
{
    // Example: with input monitoring missing the state becomes permissionRequired(false, true) and
    // the switch stays on, so each poll's refreshPermissionState() calls reconcile() again and
    // activates once both are granted.
    const Access access = readAccess();
    if (!access.granted()) {
        // The switch stays on and a tap already in place stays in place.
        setState(
            InputLockState::permissionRequired(!access.accessibility, !access.inputMonitoring));
        return;
    }
    // A lock that already runs for this device is kept as it is: re-creating it on every
    // permission poll would restart the automatic unlock each second, so it would never fire.
    if (m_state.kind == InputLockState::Kind::active && m_state.mode == mode && m_currentRun != 0)
        return;

    // stopTap() resets the grabbed count to 0; the new run reports its own count once it grabs its
    // devices.
    stopTap();
    // Example: a setting of 600 with no override gives 600; an override of 0 gives 0 and no
    // deadline; a setting of 10^12 is capped at kMaxAutoUnlockSeconds.
    const qint64 seconds = std::min(
        m_autoUnlockOverride.value_or(m_config.deviceAutoUnlockSeconds()), kMaxAutoUnlockSeconds);
    std::optional<QDateTime> expiresAt;
    // Below 1 second, negative values included, there is no deadline: the run never ends by itself
    // and scheduleAutoUnlock() sets no timer.
    if (seconds >= 1)
        expiresAt = m_clock.now().addSecs(seconds);
    // The shared_ptr converts to the runner's weak_ptr parameter, so the run does not keep the
    // bridge alive.
    m_currentRun =
        m_runner.start(InputLockTarget{mode, m_config.deviceLockDeviceIds()}, m_bridge, expiresAt);
    // The timer and the run's deadline use the same seconds. If the run ends first, tapEnded()
    // calls unlockAll(), which cancels the timer; if the timer fires first, unlockAll() zeroes
    // m_currentRun and the old run's late tapEnded() is dropped.
    scheduleAutoUnlock(seconds);
    setState(InputLockState::active(mode, expiresAt));
}

void InputLockService::stopTap()
{
    m_runner.stop();
    m_currentRun = 0;
    setGrabbedDevices(0);
}

void InputLockService::unlockAll()
{
    // The switches go off before the tap stops, so the tap thread swallows nothing more during the
    // run's last slice.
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
        // The id is cleared before unlockAll(), so its cancel gets 0 rather than the id of the
        // timer that is firing.
        m_autoUnlockTimer = 0;
        unlockAll();
    });
}

// With a switch on, reconcile() goes through activate(), which rereads access and leaves a running
// lock as it is; with both off, only access is refreshed.
void InputLockService::refreshPermissionState()
{
    if (m_keyboardLocked || m_trackpadLocked)
        reconcile();
    else
        readAccess();
}

void InputLockService::startPermissionPolling()
{
    // Cancelled first, so a second start leaves one repeating timer, not two.
    m_scheduler.cancel(m_permissionPollTimer);
    m_permissionPollTimer = m_scheduler.scheduleRepeating(kPermissionPollInterval,
                                                          [this] { refreshPermissionState(); });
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
    // Only the switches go off; the runner and m_currentRun stay as they are, and with the
    // bridge's atomics false the tap thread passes every event.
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

void InputLockService::tapEnded(quint64 run)
{
    // The run has already let the devices go; the state catches up.
    if (run == 0 || run != m_currentRun)
        return;
    unlockAll();
}

void InputLockService::tapGrabbed(quint64 run, int count)
{
    // Counts from a stopped or replaced run are ignored, so grabbedDevices describes the current
    // run only.
    if (run == 0 || run != m_currentRun)
        return;
    setGrabbedDevices(count);
}

void InputLockService::setGrabbedDevices(int count)
{
    if (m_grabbedDevices == count)
        return;
    m_grabbedDevices = count;
    emit grabbedDevicesChanged();
}

InputEventDecision InputLockService::handleEvent(const InputEvent &event) const
{
    // Same decision the bridge makes, for callers that hold the service instead of the sink.
    return decide(m_bridge->keyboardLocked.load(std::memory_order_relaxed),
                  m_bridge->trackpadLocked.load(std::memory_order_relaxed), event);
}

namespace {

bool isKeyboardKey(quint16 code)
{
    // Three key ranges of the kernel's event codes, skipping the button blocks between them;
    // example: KEY_A counts, while BTN_LEFT lies between BTN_MISC and KEY_OK and does not.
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
    // The keyboard and trackpad sets do not overlap, so the order of the checks changes no result.
    // Example: EV_KEY BTN_LEFT passes with only the keyboard locked and is swallowed with the
    // trackpad locked; EV_SYN always passes.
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
    // Nonzero once a run has installed its tap and until that same run removes it.
    return m_bridge->installedRun.load() != 0;
}

void InputLockService::setState(const InputLockState &state)
{
    // Equal states return early, so a repeated activation emits nothing; a new expiresAt alone
    // differs, emits stateChanged and is not reported to diagnostics.
    if (m_state == state)
        return;
    const InputLockState before = std::exchange(m_state, state);
    reportTransition(before, m_state);
    emit stateChanged();
}

void InputLockService::reportTransition(const InputLockState &before, const InputLockState &after)
{
    using Kind = InputLockState::Kind;
    // A new unlock time or a permission poll is no news; a change of kind or device is.
    if (!m_diagnostics || (before.kind == after.kind && before.mode == after.mode))
        return;
    switch (after.kind) {
    case Kind::active:
        m_diagnostics->report(DiagnosticsLevel::info, NorvLogCategory::device,
                              after.mode == InputLockMode::trackpad
                                  ? QStringLiteral("diag.event.locked.trackpad")
                                  : QStringLiteral("diag.event.locked.keyboard"));
        return;
    case Kind::idle:
        // Going idle from permissionRequired or unavailable is not reported, since nothing was
        // locked.
        if (before.kind == Kind::active)
            m_diagnostics->report(DiagnosticsLevel::info, NorvLogCategory::device,
                                  QStringLiteral("diag.event.unlocked"));
        return;
    case Kind::permissionRequired:
        m_diagnostics->report(DiagnosticsLevel::warning, NorvLogCategory::device,
                              QStringLiteral("diag.event.lockNeedsPermission"));
        return;
    case Kind::unavailable:
        m_diagnostics->report(DiagnosticsLevel::error, NorvLogCategory::device,
                              QStringLiteral("diag.event.lockFailed"));
        return;
    }
}

void InputLockService::setKeyboardLocked(bool value)
{
    // The atomic is stored even when the field already matches, so the tap thread's copy never
    // lags behind the field.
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
