#pragma once

#include "core/devicecontrol/InputEventTap.h"
#include "platform/linux/devicecontrol/EvdevCommandKeyState.h"

#include <QString>

#include <linux/input.h>

#include <chrono>
#include <memory>
#include <vector>

struct libevdev;

namespace norv {

class PassThroughDevice;
class PassThroughDeviceFactory;

/**
 * The input lock on evdev. open() opens every device of the target under the input directory
 * (O_RDONLY | O_NONBLOCK | O_CLOEXEC): those of the mode whose id was chosen, or, with none
 * chosen, those of the mode on a built-in bus; and creates each one's twin; pump() takes exclusive
 * hold (EVIOCGRAB) of each device once none of its keys is held, polls the devices for one slice,
 * decides every event of a complete frame with the sink and emits what passes, up to its
 * SYN_REPORT, on the twin. Devices that appear during the lock are taken as well (the directory
 * is looked at again every rescan interval); devices that go away are dropped. A frame of which
 * only scan codes or timestamps pass is not emitted at all. close() lets go
 * of every device and lifts every key still down on a twin before destroying it.
 *
 * The grab waits for held keys because EVIOCGRAB only redirects events that come after it: a
 * key that is down when the grab starts has had its press delivered to every other client
 * (the compositor, X, the console), and its release would then reach only Norv, so the key
 * would stay down for everyone else until pressed again.
 *
 * A node that cannot be opened (no read access, gone) is skipped and never ends the scan.
 * Failures that end the lock: no readable device of the target ("device.noDevice" unless nodes
 * were skipped for lack of access), a twin that cannot be made, a grab that is refused. A device
 * that appears later and fails is only logged, so a working lock is not given up for it.
 */
class EvdevEventTap final : public InputEventTap
{
public:
    struct Options
    {
        QString inputDir = QStringLiteral("/dev/input");
        std::shared_ptr<PassThroughDeviceFactory> passThrough;
        std::chrono::milliseconds rescanInterval{1000};
    };

    explicit EvdevEventTap(Options options);
    ~EvdevEventTap() override;

    bool open(const InputLockTarget &target, QString *error) override;
    bool pump(std::chrono::milliseconds slice, InputEventSink &sink, QString *error) override;
    void close() override;
    int grabbedDevices() const override;
    bool waitingForRelease() const override;
    /** EVIOCGKEY on every keyboard of the input directory, rescanned every second. */
    bool isCommandKeyDown() override;
    QString failureKey() const override { return m_failureKey; }

    /** Paths of the devices held now, grabbed or waiting for their keys to be released. */
    QStringList devicePaths() const;
    /** Paths of the devices grabbed now. */
    QStringList grabbedPaths() const;

private:
    struct Device;

    bool scan(bool initial, QString *error);
    bool isTarget(const libevdev *device) const;
    bool grabReadyDevices(QString *error);
    /** False when the device went away. */
    bool readDevice(Device &device, InputEventSink &sink);
    void flushFrame(Device &device, InputEventSink &sink);
    void release(Device &device);

    Options m_options;
    InputLockTarget m_target;
    QString m_failureKey;
    /** Nodes the first scan of this lock could not open for lack of access. */
    int m_skippedForAccess = 0;
    EvdevCommandKeyState m_commandKey;
    std::vector<std::unique_ptr<Device>> m_devices;
    std::chrono::steady_clock::time_point m_lastScan;
};

/** Makes an EvdevEventTap per run, and lists the devices of the input directory. */
class EvdevEventTapFactory final : public InputEventTapFactory
{
public:
    explicit EvdevEventTapFactory(EvdevEventTap::Options options);
    std::unique_ptr<InputEventTap> createTap() override;
    /** Every keyboard and pointing device that can be opened, Norv's twins left out. */
    QList<InputDeviceInfo> listDevices() override;

private:
    EvdevEventTap::Options m_options;
};

} // namespace norv
