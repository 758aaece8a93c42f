#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace norv {

/** One keyboard or pointing device that a lock can take, as the device list shows it. */
struct InputDeviceInfo
{
    /** Stable across reconnects: bus, vendor and product in hex, then the name
     *  ("0011:0001:0001:AT Translated Set 2 keyboard"). */
    QString id;
    /** The device's own name, untrusted text. */
    QString name;
    bool keyboard = false;
    bool pointing = false;
    /** Wired into the machine (i8042, I2C, SPI, RMI, host bus) rather than plugged in. */
    bool builtIn = false;

    bool operator==(const InputDeviceInfo &other) const = default;
};

/** Built-in devices first, then by name; devices with the same id once. */
QList<InputDeviceInfo> sortedForDisplay(QList<InputDeviceInfo> devices);

/**
 * The ids that a lock takes when the user chose `chosenIds`: the chosen ones, or, when none is
 * chosen, every built-in device of the list.
 */
QStringList lockedDeviceIds(const QList<InputDeviceInfo> &devices, const QStringList &chosenIds);

} // namespace norv
