#pragma once

#include "core/devicecontrol/InputEventTap.h"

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
 * The input lock on evdev. open() opens every device of the mode under the input directory
 * (O_RDONLY | O_NONBLOCK | O_CLOEXEC) and creates its twin; pump() takes exclusive hold
 * (EVIOCGRAB) of each device once none of its keys is held, polls the devices for one slice,
 * decides every event of a complete frame with the sink and emits what passes, up to its
 * SYN_REPORT, on the twin. Devices that appear during the lock are taken as well (the directory
 * is looked at again every rescan interval); devices that go away are dropped. A frame of which
 * only scan codes or timestamps pass is not emitted at all. close() lets go
 * of every device and lifts every key still down on a twin before destroying it.
 *
 * A node that cannot be opened (no read access, gone) is skipped and never ends the scan.
 * Failures that end the lock: no readable device of the mode, a twin that cannot be made, a grab
 * that is refused. A device that appears later and fails is only logged, so a working lock is
 * not given up for it.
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

    bool open(InputLockMode mode, QString *error) override;
    bool pump(std::chrono::milliseconds slice, InputEventSink &sink, QString *error) override;
    void close() override;

    /** Paths of the devices held now, grabbed or waiting for their keys to be released. */
    QStringList devicePaths() const;
    /** Paths of the devices grabbed now. */
    QStringList grabbedPaths() const;

private:
    struct Device;

    bool scan(bool initial, QString *error);
    bool grabReadyDevices(QString *error);
    /** False when the device went away. */
    bool readDevice(Device &device, InputEventSink &sink);
    void flushFrame(Device &device, InputEventSink &sink);
    void release(Device &device);

    Options m_options;
    InputLockMode m_mode = InputLockMode::none;
    std::vector<std::unique_ptr<Device>> m_devices;
    std::chrono::steady_clock::time_point m_lastScan;
};

/** Makes an EvdevEventTap per run. */
class EvdevEventTapFactory final : public InputEventTapFactory
{
public:
    explicit EvdevEventTapFactory(EvdevEventTap::Options options);
    std::unique_ptr<InputEventTap> createTap() override;

private:
    EvdevEventTap::Options m_options;
};

} // namespace norv
