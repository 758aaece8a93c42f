#pragma once

#include "core/base/TimerScheduler.h"
#include "core/devicecontrol/InputEvent.h"
#include "core/devicecontrol/InputLockEventTapRunner.h"
#include "core/devicecontrol/InputLockState.h"

#include <QDateTime>
#include <QObject>

#include <chrono>
#include <memory>
#include <optional>

namespace norv {

class AppConfiguration;
class DiagnosticsSink;
class Clock;
class InputEventTapFactory;
class PermissionBackend;

/**
 * The input lock: turns the two switches (keyboard, trackpad; never both on) into a lock of
 * that device's events, checks the two permissions a lock needs, unlocks automatically after
 * `deviceAutoUnlockSeconds` (read at every activation; none below 1 s), unlocks when Super
 * (Command) is held for about 2.8 s, and reports a lock that cannot be set up as unavailable.
 * A lock takes the devices chosen in `deviceLockDeviceIds`, or the built-in ones of its kind.
 *
 * The tap thread enforces the deadline and the emergency gesture by itself and lets the devices
 * go even while the main thread is stalled; the service then catches up (idle) when its thread
 * runs again. The automatic unlock timer of the main thread ends the lock's state on time.
 *
 * Everything runs on the main thread except handleEvent(), which the tap thread calls. Timers:
 * the automatic unlock (one-shot) and the permission poll (every 1 s while the device screen is
 * shown). Signals are emitted only on real changes. Nothing is persisted; destroying the service
 * unlocks everything.
 */
class InputLockService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool keyboardLocked READ keyboardLocked NOTIFY keyboardLockedChanged)
    Q_PROPERTY(bool trackpadLocked READ trackpadLocked NOTIFY trackpadLockedChanged)
    Q_PROPERTY(int grabbedDevices READ grabbedDevices NOTIFY grabbedDevicesChanged)

public:
    static constexpr std::chrono::milliseconds kPermissionPollInterval{1000};
    /** Longer automatic unlock settings behave as this many seconds (about ten years). */
    static constexpr qint64 kMaxAutoUnlockSeconds = 315'576'000;

    /** What the lock may do now, as last read from the permissions. */
    struct Access
    {
        bool accessibility = false;
        bool inputMonitoring = false;
        bool granted() const { return accessibility && inputMonitoring; }
        bool operator==(const Access &other) const = default;
    };

    /** `diagnostics` hears of every lock, unlock and lock that could not be taken. */
    InputLockService(PermissionBackend &permissions, std::shared_ptr<InputEventTapFactory> taps,
                     TimerScheduler &scheduler, const Clock &clock, AppConfiguration &config,
                     DiagnosticsSink *diagnostics = nullptr, QObject *parent = nullptr);
    ~InputLockService() override;

    InputLockState state() const { return m_state; }
    bool keyboardLocked() const { return m_keyboardLocked; }
    bool trackpadLocked() const { return m_trackpadLocked; }
    /** Devices the current lock holds exclusively; a wanted lock is in force only above 0. */
    int grabbedDevices() const { return m_grabbedDevices; }
    /** The permissions as of the last activation, refresh or poll. */
    Access access() const { return m_access; }
    /** The factory that lists the devices a lock can take (any thread). */
    std::shared_ptr<InputEventTapFactory> devices() const { return m_taps; }
    /** The clock that `expiresAt` is measured on. */
    const Clock &clock() const { return m_clock; }

    /** The wanted state of the keyboard switch; turning it on turns the trackpad's off. */
    void setKeyboardLock(bool on);
    /** The wanted state of the trackpad switch; turning it on turns the keyboard's off. */
    void setTrackpadLock(bool on);
    /** Both switches off, the tap stopped, idle. Safe when nothing is locked. */
    void unlockAll();
    /**
     * Seconds that the next activations use instead of `deviceAutoUnlockSeconds` (the terminal
     * command's --for); none: the setting again.
     */
    void setAutoUnlockOverride(std::optional<qint64> seconds) { m_autoUnlockOverride = seconds; }
    /** Re-reads the permissions (access()) and re-checks a wanted lock. */
    void refreshPermissionState();
    void startPermissionPolling();
    void stopPermissionPolling();
    bool isPermissionPolling() const { return m_permissionPollTimer != 0; }
    /** Logs the failure, becomes unavailable with `reasonKey` and turns both switches off. */
    void markTapUnavailable(const QString &reasonKey);

    /** Tap thread: swallows what the current switches lock, passes everything else. */
    InputEventDecision handleEvent(const InputEvent &event) const;
    /**
     * The decision itself. Keyboard: key presses, releases and repeats of keyboard keys.
     * Trackpad: pointer and touch buttons, relative motion and scrolling, absolute motion.
     * Any other event (sync, misc, LEDs, switches, joystick buttons) passes.
     */
    static InputEventDecision decide(bool keyboardLocked, bool trackpadLocked,
                                     const InputEvent &event);

    /** A tap of the current run is installed. Any thread. */
    bool hasEventTap() const;
    /** The tap runner (tests wait on it). */
    const InputLockEventTapRunner &tapRunner() const { return m_runner; }

signals:
    void stateChanged();
    void keyboardLockedChanged();
    void trackpadLockedChanged();
    void grabbedDevicesChanged();
    void accessChanged();

private:
    class Bridge;

    void reconcile();
    void activate(InputLockMode mode);
    void stopTap();
    void scheduleAutoUnlock(qint64 seconds);
    Access readAccess();
    void tapFailed(quint64 run, const QString &reasonKey);
    void tapEnded(quint64 run);
    void tapGrabbed(quint64 run, int count);
    void setGrabbedDevices(int count);
    void setState(const InputLockState &state);
    void reportTransition(const InputLockState &before, const InputLockState &after);
    void setKeyboardLocked(bool value);
    void setTrackpadLocked(bool value);

    PermissionBackend &m_permissions;
    std::shared_ptr<InputEventTapFactory> m_taps;
    TimerScheduler &m_scheduler;
    const Clock &m_clock;
    AppConfiguration &m_config;
    DiagnosticsSink *const m_diagnostics;
    std::shared_ptr<Bridge> m_bridge;
    InputLockEventTapRunner m_runner;

    InputLockState m_state;
    bool m_keyboardLocked = false;
    bool m_trackpadLocked = false;
    // The run this service started last and has not stopped; 0 when no tap should run.
    quint64 m_currentRun = 0;
    int m_grabbedDevices = 0;
    Access m_access;
    std::optional<qint64> m_autoUnlockOverride;
    TimerScheduler::TimerId m_autoUnlockTimer = 0;
    TimerScheduler::TimerId m_permissionPollTimer = 0;
};

} // namespace norv
