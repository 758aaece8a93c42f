#pragma once

#include "core/devicecontrol/InputLockMode.h"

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
/** Whether a lock of `mode` takes hold of the device; twins of Norv's own never match. */
bool deviceMatchesMode(const libevdev *device, InputLockMode mode);
/** Whether any key or button of the open device `fd` is held now (EVIOCGKEY); false when the
 *  state cannot be read. */
bool anyKeyHeld(int fd);
/** Whether key `code` is held on the open device `fd`. */
bool keyHeld(int fd, unsigned code);

} // namespace norv
