/*
 * Orders and deduplicates device lists for display, and decides which device ids a lock covers
 * when the user chose some or none.
 */
#include "core/devicecontrol/InputDeviceInfo.h"

#include <algorithm>

namespace norv {

QList<InputDeviceInfo> sortedForDisplay(QList<InputDeviceInfo> devices)
{
    // Sorting comes before deduplication, and stable_sort keeps the incoming order of devices that
    // compare equal, so for a repeated id the copy kept is the one that sorts first.
    std::stable_sort(devices.begin(), devices.end(),
                     [](const InputDeviceInfo &a, const InputDeviceInfo &b) {
                         if (a.builtIn != b.builtIn)
                             return a.builtIn;
                         return QString::localeAwareCompare(a.name, b.name) < 0;
                     });
    QList<InputDeviceInfo> unique;
    for (const InputDeviceInfo &device : devices) {
        // Scans the kept list for every device, which is quadratic in the list length; only the id
        // decides whether two entries are the same device.
        const bool seen = std::any_of(unique.begin(), unique.end(),
                                      [&](const InputDeviceInfo &d) { return d.id == device.id; });
        if (!seen)
            unique << device;
    }
    return unique;
}

QStringList lockedDeviceIds(const QList<InputDeviceInfo> &devices, const QStringList &chosenIds)
{
    // A non-empty choice is returned unchanged, even ids absent from devices; the result is empty
    // only when nothing is chosen and no listed device is built in.
    if (!chosenIds.isEmpty())
        return chosenIds;
    QStringList ids;
    for (const InputDeviceInfo &device : devices) {
        if (device.builtIn && !ids.contains(device.id))
            ids << device.id;
    }
    return ids;
}

} // namespace norv
