// "norv lock": locks the keyboard or the touchpad from a terminal, until the time is up, Super
// is held for about 3 s, or the command is interrupted.

#include "app/UnixSignalBridge.h"
#include "app/cli/CliRegistry.h"

#include "core/base/Clock.h"
#include "core/base/TimerScheduler.h"
#include "core/common/L10n.h"
#include "core/devicecontrol/InputLockService.h"
#include "core/settings/AppConfiguration.h"
#include "core/settings/DynamicIslandConfiguration.h"
#include "core/settings/PreferencesStore.h"
#include "platform/linux/devicecontrol/EvdevEventTap.h"
#include "platform/linux/devicecontrol/UinputPassThroughFactory.h"
#include "platform/linux/permissions/LinuxPermissionBackend.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTextStream>

#include <optional>

namespace norv {

namespace {

// Usage text, printed to stderr when the arguments are wrong or when --help is given; --help alone
// exits with 0 instead of 2.
constexpr const char *kUsage =
    "Usage: norv lock keyboard|touchpad [--for SECONDS]\n"
    "\n"
    "Locks the keyboard or the touchpad: by default the built-in one only, or the devices chosen\n"
    "on the Device Control screen. Unlocks after SECONDS (default: the automatic unlock setting,\n"
    "300 s unless changed), when Super is held for about 3 seconds, or on Ctrl+C from another\n"
    "keyboard or SIGTERM. Exits with 0 after a lock that ended normally, 1 when nothing could be\n"
    "locked, 2 on a usage error.\n";

// Texts from L10n are translated into this fixed English locale, so the terminal output does not
// follow the system language.
const QLocale kEnglish(QStringLiteral("en_US"));

// Parses the arguments and builds the lock service over evdev taps with uinput pass-through. It
// then turns one lock on and blocks in a local event loop until follow sees a state that ends the
// command. The returned status is the code that state passed to finish.
int run(const QStringList &arguments)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    std::optional<InputLockMode> mode;
    std::optional<qint64> seconds;
    // Each argument is taken once. A second "keyboard" or "touchpad" falls through to usage
    // because mode is already set, a repeated --for overrides the earlier value, and a trailing
    // "--for" with nothing after it also reaches usage.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument == QLatin1String("keyboard") && !mode) {
            mode = InputLockMode::keyboard;
        } else if ((argument == QLatin1String("touchpad") ||
                    argument == QLatin1String("trackpad")) &&
                   !mode) {
            mode = InputLockMode::trackpad;
        } else if (argument == QLatin1String("--for") && i + 1 < arguments.size()) {
            bool ok = false;
            // "--for 90" gives seconds = 90; "--for abc" fails the conversion and "--for 0" fails
            // the lower bound, so both exit with 2.
            const qint64 value = arguments[++i].toLongLong(&ok);
            if (!ok || value < 1) {
                err << "norv lock: --for takes a whole number of seconds, 1 or more\n";
                return 2;
            }
            seconds = value;
        } else {
            err << kUsage;
            return argument == QLatin1String("--help") ? 0 : 2;
        }
    }
    if (!mode) {
        err << kUsage;
        return 2;
    }

    LinuxPermissionBackend permissions;
    EvdevEventTap::Options options;
    options.passThrough = std::make_shared<UinputPassThroughFactory>();
    auto taps = std::make_shared<EvdevEventTapFactory>(options);
    PreferencesStore store(PreferencesStore::standardFilePath());
    DynamicIslandConfiguration island(store);
    AppConfiguration config(store, [&island]() -> DynamicIslandConfiguration & { return island; });
    InputLockService lock(permissions, taps, TimerScheduler::mainThread(), Clock::system(), config);
    // seconds stays empty when --for is absent, and it is passed through unchanged.
    lock.setAutoUnlockOverride(seconds);

    const QString what =
        *mode == InputLockMode::keyboard ? QStringLiteral("keyboard") : QStringLiteral("touchpad");
    // Holds only the devices of the chosen kind whose ids lockedDeviceIds keeps from the
    // configured selection. It is built before locking and used only in the announcement.
    QStringList names;
    const QList<InputDeviceInfo> devices = sortedForDisplay(taps->listDevices());
    const QStringList ids = lockedDeviceIds(devices, config.deviceLockDeviceIds());
    for (const InputDeviceInfo &device : devices) {
        const bool kind = *mode == InputLockMode::keyboard ? device.keyboard : device.pointing;
        if (kind && ids.contains(device.id))
            names << device.name;
    }

    QEventLoop loop;
    int status = 0;
    bool announced = false;
    bool finished = false;
    // Sets finished before leaving the loop, so later signals make follow return at once. It also
    // lets the code after the first follow() skip exec() when the outcome is already known.
    const auto finish = [&](int code) {
        status = code;
        finished = true;
        loop.exit(code);
    };
    // Turns the service's state into terminal output and an exit code. Permission and availability
    // failures give 1 and idle gives 0; active only announces and keeps the loop running.
    const auto follow = [&] {
        if (finished)
            return;
        const InputLockState state = lock.state();
        switch (state.kind) {
        case InputLockState::Kind::permissionRequired:
            err << "norv lock: no access to the input devices:\n";
            if (state.missingAccessibility)
                err << "  - "
                    << L10n::tr(QStringLiteral("device.permission.needAccessibility"), kEnglish)
                    << "\n";
            if (state.missingInputMonitoring)
                err << "  - "
                    << L10n::tr(QStringLiteral("device.permission.needInputMonitoring"), kEnglish)
                    << "\n";
            err << "See /usr/share/doc/norv/permissions.md.\n";
            err.flush();
            finish(1);
            return;
        case InputLockState::Kind::unavailable:
            err << "norv lock: " << L10n::tr(state.reason, kEnglish) << "\n";
            err.flush();
            finish(1);
            return;
        case InputLockState::Kind::idle:
            if (announced) {
                out << "Unlocked.\n";
                out.flush();
            }
            finish(0);
            return;
        case InputLockState::Kind::active:
            // The announcement waits until at least one device is grabbed, even if the state is
            // already active. announced also decides whether reaching idle later prints
            // "Unlocked.".
            if (!announced && lock.grabbedDevices() > 0) {
                announced = true;
                out << "Locked the " << what << " (" << names.join(QStringLiteral(", ")) << ")";
                if (state.expiresAt)
                    out << " for " << Clock::system().now().secsTo(*state.expiresAt) << " s";
                out << ". Hold Super for about 3 seconds to unlock.\n";
                out.flush();
            }
            return;
        }
    };
    // Both signals run follow: state changes decide when to finish, and grab-count changes let the
    // announcement appear once a device is held.
    QObject::connect(&lock, &InputLockService::stateChanged, &loop, follow);
    QObject::connect(&lock, &InputLockService::grabbedDevicesChanged, &loop, follow);
    UnixSignalBridge termination;
    // A termination signal only asks the service to unlock rather than leaving the loop; the loop
    // ends when follow sees the resulting state.
    QObject::connect(&termination, &UnixSignalBridge::terminationRequested, &loop,
                     [&] { lock.unlockAll(); });

    out << "Locking the " << what << "; release all keys…\n";
    out.flush();
    if (*mode == InputLockMode::keyboard)
        lock.setKeyboardLock(true);
    else
        lock.setTrackpadLock(true);
    // Checked once by hand, because the state may already be final before any signal fires.
    follow();
    if (!finished)
        loop.exec();
    // Runs after the loop whatever the status, including the failure states.
    lock.unlockAll();
    return status;
}

// A static registrar object that ties the name "lock" and its summary to run.
const cli::Registrar registrar{
    {"lock", "Lock the keyboard or touchpad: lock keyboard|touchpad [--for SECONDS]", &run}};

} // namespace

} // namespace norv
