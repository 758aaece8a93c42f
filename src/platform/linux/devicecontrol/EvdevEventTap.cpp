/*
 * Implements the evdev input lock and its factory. open records the target and runs the first
 * scan, which opens each matching node and creates its twin. Each pump rescans when due, grabs
 * devices that have no key held, polls, and collects events into a per-device frame. At each
 * SYN_REPORT, pump asks the sink about every event in the frame and re-emits the passed ones on
 * the twin. release undoes one device, first lifting any keys still down on its twin. m_devices
 * holds the devices in the same order as the pollfd array that each pump builds.
 */
#include "platform/linux/devicecontrol/EvdevEventTap.h"

#include "core/base/NorvLogger.h"
#include "core/devicecontrol/InputEventSink.h"
#include "platform/linux/devicecontrol/EvdevDeviceClass.h"
#include "platform/linux/devicecontrol/PassThroughDevice.h"

#include <QDir>
#include <QFile>

#include <libevdev/libevdev.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <set>
#include <sys/ioctl.h>
#include <unistd.h>

namespace norv {

struct EvdevEventTap::Device
{
    QString path;
    int fd = -1;
    libevdev *evdev = nullptr;
    std::unique_ptr<PassThroughDevice> twin;
    bool grabbed = false;
    // Events of the report being read. Filled only while the device is grabbed, and cleared on
    // each flush, on the grab, and when dropped events force a resync.
    std::vector<input_event> frame;
    // Keys and buttons the twin has reported down and not yet up.
    std::set<quint16> keysDownOnTwin;
};

namespace {

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

input_event makeEvent(quint16 type, quint16 code, qint32 value)
{
    input_event event{};
    event.type = type;
    event.code = code;
    event.value = value;
    return event;
}

} // namespace

// m_commandKey reads m_options.inputDir. This works because m_options is declared, and therefore
// initialized, before m_commandKey.
EvdevEventTap::EvdevEventTap(Options options)
    : m_options(std::move(options))
    , m_commandKey(m_options.inputDir)
{}

EvdevEventTap::~EvdevEventTap()
{
    close();
}

bool EvdevEventTap::open(const InputLockTarget &target, QString *error)
{
    // The failure key and the access count start empty on each open, so they describe only this
    // lock.
    m_target = target;
    m_failureKey.clear();
    m_skippedForAccess = 0;
    // Without a pass-through factory no twin can be made, so the lock fails before any node is
    // opened.
    if (!m_options.passThrough) {
        *error = QStringLiteral("no pass-through devices");
        return false;
    }
    if (!scan(true, error))
        return false;
    if (m_devices.empty()) {
        // Nothing found because the nodes could not be read is a matter of access, not of the
        // choice of devices, and says so.
        m_failureKey = m_skippedForAccess > 0 ? QString() : QStringLiteral("device.noDevice");
        *error = QStringLiteral("no readable %1 %2 device in %3")
                     .arg(target.deviceIds.isEmpty() ? QStringLiteral("built-in")
                                                     : QStringLiteral("chosen"),
                          toString(target.mode), m_options.inputDir);
        return false;
    }
    return true;
}

bool EvdevEventTap::isTarget(const libevdev *device) const
{
    if (!deviceMatchesMode(device, m_target.mode))
        return false;
    // With no ids chosen, only devices on a built-in bus are taken. Otherwise the id built by
    // deviceInfo, name included, must match a chosen id exactly.
    if (m_target.deviceIds.isEmpty())
        return isBuiltInBus(quint16(libevdev_get_id_bustype(device)));
    return m_target.deviceIds.contains(deviceInfo(device).id);
}

bool EvdevEventTap::scan(bool initial, QString *error)
{
    m_lastScan = std::chrono::steady_clock::now();
    const QDir dir(m_options.inputDir);
    QStringList nodes = dir.entryList({QStringLiteral("event*")},
                                      QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    // Sorting by name fixes the order in which nodes are opened and appended to m_devices. String
    // order puts event10 before event2.
    std::sort(nodes.begin(), nodes.end());
    for (const QString &node : nodes) {
        const QString path = dir.filePath(node);
        // A node already held is skipped, so a rescan only adds nodes that appeared since the last
        // scan.
        const bool known =
            std::any_of(m_devices.begin(), m_devices.end(),
                        [&path](const auto &device) { return device->path == path; });
        if (known)
            continue;
        const int fd =
            ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            // A node this user may not read (a power button or lid switch left closed by the
            // udev rule) is skipped: the readable devices of the mode are still locked.
            const int openError = errno;
            // Only the first scan counts access failures, since they decide open's failure key.
            // Other open errors, and every error on later scans, skip the node without a message.
            if (initial && (openError == EACCES || openError == EPERM)) {
                ++m_skippedForAccess;
                qCInfo(NorvLogger::log(NorvLogCategory::device), "Input lock skips %s: %s",
                       qUtf8Printable(path), qUtf8Printable(errnoText(openError)));
            }
            continue;
        }
        libevdev *evdev = nullptr;
        if (libevdev_new_from_fd(fd, &evdev) != 0) {
            ::close(fd);
            continue;
        }
        if (!isTarget(evdev)) {
            libevdev_free(evdev);
            ::close(fd);
            continue;
        }
        QString twinError;
        // A twin that cannot be made ends open, but on a later scan it is only logged. The node is
        // closed in both cases.
        std::unique_ptr<PassThroughDevice> twin = m_options.passThrough->create(evdev, &twinError);
        if (!twin) {
            libevdev_free(evdev);
            ::close(fd);
            if (initial) {
                *error = QStringLiteral("%1: %2").arg(path, twinError);
                return false;
            }
            qCWarning(NorvLogger::log(NorvLogCategory::device),
                      "Input lock skips new device %s: %s", qUtf8Printable(path),
                      qUtf8Printable(twinError));
            continue;
        }
        // The new device starts ungrabbed; grabReadyDevices takes hold of it once none of its keys
        // is held.
        auto device = std::make_unique<Device>();
        device->path = path;
        device->fd = fd;
        device->evdev = evdev;
        device->twin = std::move(twin);
        m_devices.push_back(std::move(device));
    }
    return true;
}

bool EvdevEventTap::grabReadyDevices(QString *error)
{
    for (const auto &device : m_devices) {
        // A device with any key or button down is skipped for now and tried again on the next
        // pump. If its key state cannot be read, anyKeyHeld is false and the grab goes ahead.
        if (device->grabbed || anyKeyHeld(device->fd))
            continue;
        if (::ioctl(device->fd, EVIOCGRAB, 1) != 0) {
            *error =
                QStringLiteral("cannot take hold of %1: %2").arg(device->path, errnoText(errno));
            return false;
        }
        device->grabbed = true;
        // Whatever was read before the grab was also seen by everyone else.
        input_event event;
        int rc;
        // Reads until libevdev reports neither success nor a sync, usually -EAGAIN, and then
        // clears the frame, so no event queued before the grab is ever emitted on the twin.
        do {
            rc = libevdev_next_event(device->evdev, LIBEVDEV_READ_FLAG_NORMAL, &event);
        } while (rc == LIBEVDEV_READ_STATUS_SUCCESS || rc == LIBEVDEV_READ_STATUS_SYNC);
        device->frame.clear();
    }
    return true;
}

bool EvdevEventTap::pump(std::chrono::milliseconds slice, InputEventSink &sink, QString *error)
{
    // With initial false, scan returns true every time and only logs a new device that fails.
    if (std::chrono::steady_clock::now() - m_lastScan >= m_options.rescanInterval)
        scan(false, error);
    if (!grabReadyDevices(error))
        return false;

    const bool waitingForKeys = std::any_of(m_devices.begin(), m_devices.end(),
                                            [](const auto &device) { return !device->grabbed; });
    // A device waiting for its keys to be released is looked at again soon.
    const auto timeout = waitingForKeys ? std::min(slice, std::chrono::milliseconds(20)) : slice;

    std::vector<pollfd> fds;
    fds.reserve(m_devices.size());
    for (const auto &device : m_devices)
        fds.push_back(pollfd{device->fd, POLLIN, 0});
    // fds[i] belongs to m_devices[i]; both the read loop and the removal loop below depend on this
    // index match.
    const int ready = ::poll(fds.data(), fds.size(), static_cast<int>(timeout.count()));
    if (ready < 0) {
        if (errno == EINTR)
            return true;
        *error = QStringLiteral("poll failed: %1").arg(errnoText(errno));
        return false;
    }
    // With no devices, poll served only as the wait for this slice, so there is nothing to read.
    if (ready == 0 && fds.empty())
        return true;

    std::vector<std::size_t> gone;
    for (std::size_t i = 0; i < fds.size(); ++i) {
        if (fds[i].revents == 0)
            continue;
        // An error or hang-up with no data left means the node is gone. When POLLIN is still set,
        // the queued events are read first, and readDevice reports the loss.
        if ((fds[i].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0 &&
            (fds[i].revents & POLLIN) == 0) {
            gone.push_back(i);
            continue;
        }
        if (!readDevice(*m_devices[i], sink))
            gone.push_back(i);
    }
    // Erasing from the back keeps the remaining indices valid: with gone = {1, 3}, index 3 is
    // erased first, then index 1.
    for (auto it = gone.rbegin(); it != gone.rend(); ++it) {
        release(*m_devices[*it]);
        m_devices.erase(m_devices.begin() + static_cast<std::ptrdiff_t>(*it));
    }
    return true;
}

bool EvdevEventTap::readDevice(Device &device, InputEventSink &sink)
{
    for (;;) {
        input_event event;
        int rc = libevdev_next_event(device.evdev, LIBEVDEV_READ_FLAG_NORMAL, &event);
        // An empty queue ends this read, and the device stays held.
        if (rc == -EAGAIN)
            return true;
        if (rc == LIBEVDEV_READ_STATUS_SYNC) {
            // The kernel dropped events: the frame in progress is incomplete, and the state
            // replay that follows describes a past the user already lived through.
            device.frame.clear();
            while (rc == LIBEVDEV_READ_STATUS_SYNC)
                rc = libevdev_next_event(device.evdev, LIBEVDEV_READ_FLAG_SYNC, &event);
            continue;
        }
        // Any other error keeps the device, except -ENODEV, which makes pump release and drop it.
        if (rc != LIBEVDEV_READ_STATUS_SUCCESS)
            return rc != -ENODEV;
        // Before the grab, events are drained but not collected, because every other client
        // already receives them.
        if (!device.grabbed)
            continue;
        device.frame.push_back(event);
        if (event.type == EV_SYN && event.code == SYN_REPORT)
            flushFrame(device, sink);
    }
}

void EvdevEventTap::flushFrame(Device &device, InputEventSink &sink)
{
    std::vector<input_event> passed;
    passed.reserve(device.frame.size());
    // Each non-SYN event of the report is decided on its own, in the order the kernel sent it.
    for (const input_event &event : device.frame) {
        if (event.type == EV_SYN)
            continue;
        const InputEvent decided{event.type, event.code, event.value};
        if (sink.handleEvent(decided) == InputEventDecision::pass)
            passed.push_back(event);
    }
    device.frame.clear();
    // A scan code or timestamp means nothing without the key or motion it came with.
    const bool meaningful = std::any_of(passed.begin(), passed.end(), [](const input_event &event) {
        return event.type != EV_MSC;
    });
    if (!meaningful)
        return;
    // keysDownOnTwin tracks only what the twin was told: a value of 1 or 2 (autorepeat) marks the
    // key down, and 0 marks it up. Blocked events change nothing.
    for (const input_event &event : passed) {
        if (event.type != EV_KEY)
            continue;
        if (event.value == 0)
            device.keysDownOnTwin.erase(event.code);
        else
            device.keysDownOnTwin.insert(event.code);
    }
    // The kernel's own SYN_REPORT was skipped along with the other EV_SYN events, so a new one
    // closes the frame on the twin.
    passed.push_back(makeEvent(EV_SYN, SYN_REPORT, 0));
    device.twin->emitFrame(passed);
}

void EvdevEventTap::release(Device &device)
{
    if (device.grabbed) {
        ::ioctl(device.fd, EVIOCGRAB, 0);
        device.grabbed = false;
    }
    // Every key the twin still shows pressed is released in a single frame, so no key stays down
    // once the twin is destroyed.
    if (device.twin && !device.keysDownOnTwin.empty()) {
        std::vector<input_event> lift;
        for (const quint16 code : device.keysDownOnTwin)
            lift.push_back(makeEvent(EV_KEY, code, 0));
        lift.push_back(makeEvent(EV_SYN, SYN_REPORT, 0));
        device.twin->emitFrame(lift);
        device.keysDownOnTwin.clear();
    }
    // The twin is destroyed only after its last frame. The libevdev handle is then freed before
    // the descriptor it reads from is closed.
    device.twin.reset();
    if (device.evdev) {
        libevdev_free(device.evdev);
        device.evdev = nullptr;
    }
    if (device.fd >= 0) {
        ::close(device.fd);
        device.fd = -1;
    }
}

void EvdevEventTap::close()
{
    for (const auto &device : m_devices)
        release(*device);
    m_devices.clear();
}

int EvdevEventTap::grabbedDevices() const
{
    return int(std::count_if(m_devices.begin(), m_devices.end(),
                             [](const auto &device) { return device->grabbed; }));
}

// True while at least one device is still waiting for its keys to be released before it can be
// grabbed.
bool EvdevEventTap::waitingForRelease() const
{
    return std::any_of(m_devices.begin(), m_devices.end(),
                       [](const auto &device) { return !device->grabbed; });
}

bool EvdevEventTap::isCommandKeyDown()
{
    return m_commandKey.isCommandKeyDown();
}

QStringList EvdevEventTap::devicePaths() const
{
    QStringList paths;
    for (const auto &device : m_devices)
        paths << device->path;
    return paths;
}

QStringList EvdevEventTap::grabbedPaths() const
{
    QStringList paths;
    for (const auto &device : m_devices) {
        if (device->grabbed)
            paths << device->path;
    }
    return paths;
}

EvdevEventTapFactory::EvdevEventTapFactory(EvdevEventTap::Options options)
    : m_options(std::move(options))
{}

std::unique_ptr<InputEventTap> EvdevEventTapFactory::createTap()
{
    return std::make_unique<EvdevEventTap>(m_options);
}

// Lists devices without taking hold of any: each node is opened, described and closed again.
// Unreadable nodes are left out, and the list stays in directory order rather than being sorted as
// in scan.
QList<InputDeviceInfo> EvdevEventTapFactory::listDevices()
{
    QList<InputDeviceInfo> devices;
    const QDir dir(m_options.inputDir);
    const QStringList nodes = dir.entryList({QStringLiteral("event*")},
                                            QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    for (const QString &node : nodes) {
        const int fd = ::open(QFile::encodeName(dir.filePath(node)).constData(),
                              O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        libevdev *evdev = nullptr;
        if (libevdev_new_from_fd(fd, &evdev) == 0) {
            const char *name = libevdev_get_name(evdev);
            // Twins are recognized by the same name prefix that deviceMatchesMode checks, so a
            // lock's own twins are never offered as a choice.
            const bool twin = name && std::strncmp(name, kPassThroughNamePrefix,
                                                   std::strlen(kPassThroughNamePrefix)) == 0;
            const InputDeviceInfo info = deviceInfo(evdev);
            if (!twin && (info.keyboard || info.pointing))
                devices << info;
            libevdev_free(evdev);
        }
        ::close(fd);
    }
    return devices;
}

} // namespace norv
