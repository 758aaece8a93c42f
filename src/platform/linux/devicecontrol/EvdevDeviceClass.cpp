/*
 * Classifies evdev devices by the event codes they report, and reads held keys with EVIOCGKEY. The
 * capability tests take a callback, so the same rules apply to an open libevdev device and to any
 * other source of capability bits. deviceMatchesMode and deviceInfo build on these tests, and
 * anyKeyHeld and keyHeld share one key-bitmap reader.
 */
#include "platform/linux/devicecontrol/EvdevDeviceClass.h"

#include "platform/linux/devicecontrol/PassThroughDevice.h"

#include <QStringList>

#include <libevdev/libevdev.h>

#include <cstring>
#include <linux/input.h>
#include <sys/ioctl.h>

namespace norv {

bool isKeyboardByCapabilities(const HasEventCode &has)
{
    // All four codes must be present, so a node reporting only some of them, such as Enter alone,
    // is not a keyboard.
    for (const unsigned code : {KEY_A, KEY_Z, KEY_ENTER, KEY_SPACE}) {
        if (!has(EV_KEY, code))
            return false;
    }
    return true;
}

bool isPointingByCapabilities(const HasEventCode &has)
{
    if (has(EV_REL, REL_X) && has(EV_REL, REL_Y))
        return true;
    // Absolute X and Y are not enough on their own; at least one of these buttons must also be
    // reported.
    if (has(EV_ABS, ABS_X) && has(EV_ABS, ABS_Y)) {
        for (const unsigned code : {BTN_TOUCH, BTN_TOOL_FINGER, BTN_TOOL_PEN, BTN_LEFT}) {
            if (has(EV_KEY, code))
                return true;
        }
    }
    return false;
}

bool isKeyboardDevice(const libevdev *device)
{
    return isKeyboardByCapabilities([device](unsigned type, unsigned code) {
        return libevdev_has_event_code(device, type, code) != 0;
    });
}

bool isPointingDevice(const libevdev *device)
{
    return isPointingByCapabilities([device](unsigned type, unsigned code) {
        return libevdev_has_event_code(device, type, code) != 0;
    });
}

bool deviceMatchesMode(const libevdev *device, InputLockMode mode)
{
    const char *name = libevdev_get_name(device);
    // A device whose name starts with kPassThroughNamePrefix matches no mode, so a lock never
    // takes its own twins.
    if (name &&
        std::strncmp(name, kPassThroughNamePrefix, std::strlen(kPassThroughNamePrefix)) == 0)
        return false;
    switch (mode) {
    case InputLockMode::keyboard:
        return isKeyboardDevice(device);
    case InputLockMode::trackpad:
        return isPointingDevice(device);
    case InputLockMode::none:
        break;
    }
    return false;
}

bool isBuiltInBus(quint16 bustype)
{
    switch (bustype) {
    case BUS_I8042:
    case BUS_I2C:
    case BUS_SPI:
    case BUS_RMI:
    case BUS_HOST:
    case BUS_ADB:
    case BUS_XTKBD:
    case BUS_ISA:
        return true;
    default:
        return false;
    }
}

InputDeviceInfo deviceInfo(const libevdev *device)
{
    InputDeviceInfo info;
    const char *name = libevdev_get_name(device);
    // The name is cut to 128 characters, and this cut name is also the last part of the id.
    info.name = QString::fromUtf8(name ? name : "").left(128);
    const auto hex = [](int value) {
        // Only the low 16 bits are printed, as four lower-case hex digits: bus 3 becomes 0003,
        // giving an id such as 0003:1234:abcd:name.
        return QStringLiteral("%1").arg(value & 0xFFFF, 4, 16, QLatin1Char('0'));
    };
    info.id = QStringList{hex(libevdev_get_id_bustype(device)), hex(libevdev_get_id_vendor(device)),
                          hex(libevdev_get_id_product(device)), info.name}
                  .join(QLatin1Char(':'));
    info.keyboard = isKeyboardDevice(device);
    info.pointing = isPointingDevice(device);
    info.builtIn = isBuiltInBus(quint16(libevdev_get_id_bustype(device)));
    return info;
}

namespace {
// The buffer has one bit per key code from 0 to KEY_MAX. It is zeroed first, so any bits the ioctl
// does not write read as released.
bool readKeys(int fd, unsigned char (&keys)[KEY_MAX / 8 + 1])
{
    std::memset(keys, 0, sizeof keys);
    return ::ioctl(fd, EVIOCGKEY(sizeof keys), keys) >= 0;
}
} // namespace

bool anyKeyHeld(int fd)
{
    unsigned char keys[KEY_MAX / 8 + 1];
    if (!readKeys(fd, keys))
        return false;
    for (const unsigned char byte : keys) {
        if (byte != 0)
            return true;
    }
    return false;
}

bool keyHeld(int fd, unsigned code)
{
    unsigned char keys[KEY_MAX / 8 + 1];
    if (code > KEY_MAX || !readKeys(fd, keys))
        return false;
    // The key is bit code % 8 of byte code / 8; for example, KEY_LEFTMETA (125) is bit 5 of byte
    // 15.
    return (keys[code / 8] >> (code % 8)) & 1;
}

} // namespace norv
