#pragma once

#include "core/common/TimerScheduler.h"
#include "core/devicecontrol/InputEvent.h"
#include "core/devicecontrol/InputLockEventTapRunner.h"
#include "core/devicecontrol/InputLockState.h"

#include <QDateTime>
#include <QList>
#include <QObject>

#include <chrono>
#include <memory>

namespace norv {

class AppConfiguration;
class Clock;
class CommandKeyState;
class InputEventTapFactory;
class PermissionBackend;

/**
 * The input lock: turns the two switches (keyboard, trackpad; never both on) into a lock of
 * that device's events, checks the two permissions a lock needs, unlocks automatically after
 * `deviceAutoUnlockSeconds` (read at every activation; none below 1 s), unlocks when Command
 * (Super) is held for about 2.8 s, and reports a lock that cannot be set up as unavailable.
 *
 * Everything runs on the main thread except handleEvent(), which the tap thread calls. Timers:
 * the automatic unlock (one-shot), the emergency monitor (every 0.05 s while a lock runs) and
 * the permission poll (every 1 s while the device screen is shown). Signals are emitted only on
 * real changes. Nothing is persisted; destroying the service unlocks everything.
 */
class InputLockService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool keyboardLocked READ keyboardLocked NOTIFY keyboardLockedChanged)
    Q_PROPERTY(bool trackpadLocked READ trackpadLocked NOTIFY trackpadLockedChanged)

public:
    static constexpr std::chrono::milliseconds kEmergencyTick{50};
    static constexpr std::chrono::milliseconds kPermissionPollInterval{1000};
    /** Command samples spanning this much (inclusive) unlock. */
    static constexpr qint64 kEmergencyMinSpanMs = 2800;
    static constexpr qint64 kEmergencyMaxSpanMs = 3500;
    /** Longer automatic unlock settings behave as this many seconds (about ten years). */
    static constexpr qint64 kMaxAutoUnlockSeconds = 315'576'000;

    InputLockService(PermissionBackend &permissions, std::shared_ptr<InputEventTapFactory> taps,
                     CommandKeyState &commandKey, TimerScheduler &scheduler, const Clock &clock,
                     AppConfiguration &config, QObject *parent = nullptr);
    ~InputLockService() override;

    /** The process-wide instance on the installed platform (PermissionBackend::install,
     *  DeviceControlPlatform::install), created on first access and never destroyed. */
    static InputLockService &shared();

    InputLockState state() const { return m_state; }
    bool keyboardLocked() const { return m_keyboardLocked; }
    bool trackpadLocked() const { return m_trackpadLocked; }
    /** What the lock covers on Linux and what it does not; English. */
    static QString limitationNotice();
    /** The clock that `expiresAt` is measured on. */
    const Clock &clock() const { return m_clock; }

    /** The wanted state of the keyboard switch; turning it on turns the trackpad's off. */
    void setKeyboardLock(bool on);
    /** The wanted state of the trackpad switch; turning it on turns the keyboard's off. */
    void setTrackpadLock(bool on);
    /** Both switches off, the tap stopped, idle. Safe when nothing is locked. */
    void unlockAll();
    /** Re-checks the permissions of a wanted lock; nothing when no switch is on. */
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

private:
    class Bridge;

    void reconcile();
    void activate(InputLockMode mode);
    void stopTap();
    void scheduleAutoUnlock(qint64 seconds);
    void startEmergencyMonitor();
    void emergencyTick();
    void tapFailed(quint64 run, const QString &reasonKey);
    void setState(const InputLockState &state);
    void setKeyboardLocked(bool value);
    void setTrackpadLocked(bool value);

    PermissionBackend &m_permissions;
    CommandKeyState &m_commandKey;
    TimerScheduler &m_scheduler;
    const Clock &m_clock;
    AppConfiguration &m_config;
    std::shared_ptr<Bridge> m_bridge;
    InputLockEventTapRunner m_runner;

    InputLockState m_state;
    bool m_keyboardLocked = false;
    bool m_trackpadLocked = false;
    // The run this service started last and has not stopped; 0 when no tap should run.
    quint64 m_currentRun = 0;
    TimerScheduler::TimerId m_autoUnlockTimer = 0;
    TimerScheduler::TimerId m_emergencyTimer = 0;
    TimerScheduler::TimerId m_permissionPollTimer = 0;
    QList<QDateTime> m_commandPressTimes;
};

} // namespace norv
