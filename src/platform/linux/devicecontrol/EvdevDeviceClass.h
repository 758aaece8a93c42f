#pragma once

#include "core/devicecontrol/InputDeviceInfo.h"
#include "core/devicecontrol/InputLockMode.h"

#include <QtGlobal>

#include <functional>

struct libevdev;

namespace norv {

/**
 * Which lock a device belongs to. A keyboard has letter keys, Enter and Space (power, volume
 * and lid buttons on their own nodes are not keyboards). A pointing device moves a pointer:
 * relative X and Y (mice, trackpoints), or absolute X and Y with a touch, tool or left button
 * (touchpads, touchscreens, tablets). A device can be both (a receiver for keyboard and mouse).
 */
bool isKeyboardDevice(const libevdev *device);
bool isPointingDevice(const libevdev *device);
/**
 * The same two tests on capabilities read from anywhere (an open device, the bitmaps in sysfs):
 * `has(type, code)` says whether the device reports event `code` of `type`.
 */
using HasEventCode = std::function<bool(unsigned type, unsigned code)>;
bool isKeyboardByCapabilities(const HasEventCode &has);
bool isPointingByCapabilities(const HasEventCode &has);
/** Whether a lock of `mode` takes hold of the device; twins of Norv's own never match. */
bool deviceMatchesMode(const libevdev *device, InputLockMode mode);
/**
 * Whether the device is wired into the machine, by the bus in its input id (EVIOCGID): the
 * i8042 keyboard controller, I2C, SPI and RMI (laptop touchpads and keyboards), the host bus of
 * platform drivers, the Apple desktop bus, the XT keyboard and ISA. USB, Bluetooth, virtual
 * devices and everything else count as plugged in. Laptops that wire the keyboard over internal
 * USB read as external: the bus is all the kernel says.
 */
bool isBuiltInBus(quint16 bustype);
/** The device's entry in the device list (InputDeviceInfo::id is bus:vendor:product:name). */
InputDeviceInfo deviceInfo(const libevdev *device);
/** Whether any key or button of the open device `fd` is held now (EVIOCGKEY); false when the
 *  state cannot be read. */
bool anyKeyHeld(int fd);
/** Whether key `code` is held on the open device `fd`. */
bool keyHeld(int fd, unsigned code);

} // namespace norv
