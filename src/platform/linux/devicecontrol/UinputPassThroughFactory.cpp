/*
 * Builds a virtual copy of a grabbed input device through uinput and returns an object that
 * replays event frames into it. create() opens the uinput node itself and builds a fresh libevdev
 * description from the source's name, ids, properties and event codes. libevdev then creates the
 * device on that descriptor. The resulting UinputPassThrough owns both the uinput device and the
 * descriptor and releases them together. emitFrame() writes a frame's events in order and stops at
 * the first failed write.
 */
#include "platform/linux/devicecontrol/UinputPassThroughFactory.h"

#include <QFile>

#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace norv {

namespace {

// Owns the created uinput device and its descriptor for its whole lifetime; neither is released
// before destruction.
class UinputPassThrough final : public PassThroughDevice
{
public:
    UinputPassThrough(libevdev_uinput *device, int fd)
        : m_device(device)
        , m_fd(fd)
    {}
    ~UinputPassThrough() override
    {
        // The device is destroyed before the descriptor it was created on is closed.
        libevdev_uinput_destroy(m_device);
        ::close(m_fd);
    }
    bool emitFrame(const std::vector<input_event> &frame) override
    {
        for (const input_event &event : frame) {
            // A failure partway through returns false with the frame's earlier events already
            // written; nothing is taken back.
            if (libevdev_uinput_write_event(m_device, event.type, event.code, event.value) != 0)
                return false;
        }
        return true;
    }

private:
    libevdev_uinput *m_device;
    int m_fd;
};

} // namespace

UinputPassThroughFactory::UinputPassThroughFactory(QString uinputPath)
    : m_uinputPath(std::move(uinputPath))
{}

// On any failure it returns nullptr, writes a reason through `error` (dereferenced without a
// check, so callers must pass a valid pointer) and closes whatever descriptor it opened.
std::unique_ptr<PassThroughDevice> UinputPassThroughFactory::create(const libevdev *source,
                                                                    QString *error)
{
    // Opened here rather than by libevdev, so the descriptor is close-on-exec for certain.
    const int fd = ::open(QFile::encodeName(m_uinputPath).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        *error = QStringLiteral("cannot open %1: %2")
                     .arg(m_uinputPath, QString::fromLocal8Bit(std::strerror(errno)));
        return nullptr;
    }
    // The twin is described by a copy of the source with its own name.
    libevdev *description = libevdev_new();
    // The prefixed name is cut to 79 bytes: the prefix takes 19, so a 70-byte source name gives 89
    // bytes and only its first 60 bytes survive.
    libevdev_set_name(description,
                      (QByteArray(kPassThroughNamePrefix) + QByteArray(libevdev_get_name(source)))
                          .left(79)
                          .constData());
    // The bus type is always virtual, while vendor, product and version are copied from the
    // source.
    libevdev_set_id_bustype(description, BUS_VIRTUAL);
    libevdev_set_id_vendor(description, libevdev_get_id_vendor(source));
    libevdev_set_id_product(description, libevdev_get_id_product(source));
    libevdev_set_id_version(description, libevdev_get_id_version(source));
    for (unsigned prop = 0; prop <= INPUT_PROP_MAX; ++prop) {
        if (libevdev_has_property(source, prop))
            libevdev_enable_property(description, prop);
    }
    for (unsigned type = 0; type <= EV_MAX; ++type) {
        if (!libevdev_has_event_type(source, type) || type == EV_SYN)
            continue;
        libevdev_enable_event_type(description, type);
        const int max = libevdev_event_type_get_max(type);
        for (int code = 0; code <= max; ++code) {
            if (!libevdev_has_event_code(source, type, code))
                continue;
            // Absolute axes are enabled with the source's axis info, and repeat codes with the
            // source's current value; every other code needs no extra data.
            if (type == EV_ABS) {
                libevdev_enable_event_code(description, type, code,
                                           libevdev_get_abs_info(source, code));
            } else if (type == EV_REP) {
                int value = libevdev_get_event_value(source, EV_REP, code);
                libevdev_enable_event_code(description, type, code, &value);
            } else {
                libevdev_enable_event_code(description, type, code, nullptr);
            }
        }
    }
    libevdev_uinput *device = nullptr;
    const int rc = libevdev_uinput_create_from_device(description, fd, &device);
    // The description is freed right after the create call, whether it succeeded or not.
    libevdev_free(description);
    // libevdev reports failure as a negative errno, hence strerror(-rc).
    if (rc != 0) {
        *error = QStringLiteral("cannot create the pass-through device: %1")
                     .arg(QString::fromLocal8Bit(std::strerror(-rc)));
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<UinputPassThrough>(device, fd);
}

} // namespace norv
