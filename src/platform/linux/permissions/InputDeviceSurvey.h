#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace norv {

/** Whether this user may read the devices the input lock takes. */
enum class InputAccess {
    /** Every keyboard and pointing device is readable. */
    granted,
    /** At least one keyboard or pointing device is not readable. */
    denied,
    /** There is no keyboard or pointing device at all (only buttons and switches, or nothing):
     *  no access would let a lock take hold of anything. */
    noDevices,
};

/** How Norv knows what an event node is. */
enum class InputNodeSource {
    /** The udev database's ID_INPUT_* properties, the ones the shipped udev rule matches. */
    udev,
    /** The kernel's capability bitmaps, judged the way the input lock judges an open device. */
    capabilities,
    /** Neither could be read; the node counts as one the lock takes. */
    unknown,
};

/** One /dev/input/event* node as the permission check sees it. */
struct InputNode
{
    QString name; // "event3"
    QString path;
    /** A keyboard or pointing device (or a node Norv cannot tell); false for power buttons,
     *  lid switches, hotkey and media-key nodes, accelerometers and Norv's own twins. */
    bool lockable = false;
    bool readable = false;
    InputNodeSource source = InputNodeSource::unknown;
};

/**
 * The event nodes under <root>/dev/input, classified without opening any of them: from the
 * udev database (<root>/run/udev/data/c<major>:<minor>) when udev has a record of the node,
 * else from the capability bitmaps under <root>/sys/class/input/<node>/device/capabilities/,
 * which anyone may read. A node whose files cannot be read is judged on what is left, never
 * ends the survey. The kernel prints each bitmap as hex words of its `long`, most significant
 * first; words are taken to be as wide as this build's `unsigned long`, as udev does.
 */
struct InputDeviceSurvey
{
    /** access(2)-like: whether `path` permits `mode` (R_OK, W_OK) to this process. */
    using AccessCheck = std::function<bool(const QString &path, int mode)>;

    /** The udev properties that make a node one the input lock takes, as in
     *  contrib/udev/70-norv-input.rules and the check in docs/permissions.md. */
    static const QStringList &lockedUdevProperties();

    /** Nodes sorted by name; `root` "/" is the live system. */
    static InputDeviceSurvey take(const QString &root, const AccessCheck &access);

    /** granted when every lockable node is readable, denied when one is not, noDevices when
     *  no node is lockable. */
    InputAccess access() const;

    std::vector<InputNode> nodes;
};

} // namespace norv
