/*
 * Surveys the event nodes under a root's /dev/input and decides, without opening any of them,
 * whether the input lock would take each node and whether this process may read it. A node is
 * classified from its udev record when that record carries ID_INPUT=1, else from the kernel's
 * capability bitmaps in sysfs, else counted as lockable, and Norv's pass-through twins are then
 * excluded. access() folds the nodes into one verdict.
 */
#include "platform/linux/permissions/InputDeviceSurvey.h"

#include "platform/linux/devicecontrol/EvdevDeviceClass.h"
#include "platform/linux/devicecontrol/PassThroughDevice.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <linux/input.h>
#include <optional>
#include <unistd.h>

namespace norv {

namespace {

// Caps every attribute read, so an oversized file is cut short instead of read whole.
constexpr qint64 kMaxAttributeBytes = 64 * 1024;

std::optional<QByteArray> readSmallFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Only a failed open gives nullopt, while an empty file gives an empty array.
    return file.read(kMaxAttributeBytes);
}

/** A capability bitmap as the kernel prints it: "120013" or "10000 0 0 feffffdfffefffff". */
class Bitmap
{
public:
    // Splits on whitespace and reverses, so index 0 is the least significant word: "10000 0 0
    // feffffdfffefffff" gives word 0 = feffffdfffefffff and word 3 = 10000.
    explicit Bitmap(const QByteArray &text)
        : m_words(text.simplified().split(' '))
    {
        std::reverse(m_words.begin(), m_words.end());
    }

    bool has(unsigned bit) const
    {
        // With a 64-bit unsigned long, bit 65 is bit 1 of word 1. A word past the end, or one that
        // is not hex, reads as unset.
        constexpr unsigned bitsPerWord = sizeof(unsigned long) * 8;
        const qsizetype index = bit / bitsPerWord;
        if (index >= m_words.size())
            return false;
        bool ok = false;
        const qulonglong word = m_words.at(index).toULongLong(&ok, 16);
        return ok && ((word >> (bit % bitsPerWord)) & 1U) != 0;
    }

private:
    QList<QByteArray> m_words;
};

/** The udev record's properties when it says what the node is (input_id ran on it). */
std::optional<QStringList> udevProperties(const QString &root, const QString &classDir)
{
    // The dev file holds the node's major:minor, which names its udev record file.
    const auto number = readSmallFile(classDir + QStringLiteral("/dev"));
    if (!number)
        return std::nullopt;
    const auto record = readSmallFile(root + QStringLiteral("/run/udev/data/c") +
                                      QString::fromLatin1(number->trimmed()));
    if (!record)
        return std::nullopt;
    QStringList properties;
    for (const QByteArray &line : record->split('\n')) {
        // Only E: lines are kept, each a KEY=value property of the record.
        if (line.startsWith("E:"))
            properties << QString::fromUtf8(line.mid(2).trimmed());
    }
    // A record without ID_INPUT=1 says nothing of the node's kind, so the caller falls back to the
    // bitmaps.
    if (!properties.contains(QLatin1String("ID_INPUT=1")))
        return std::nullopt;
    return properties;
}

/** Keyboard or pointing device by the same tests the lock makes on an open device. */
std::optional<bool> lockableByCapabilities(const QString &classDir)
{
    const QString capabilities = classDir + QStringLiteral("/device/capabilities/");
    const auto evText = readSmallFile(capabilities + QStringLiteral("ev"));
    // Without the ev bitmap nothing can be judged, while a missing key, rel or abs bitmap counts
    // as all zero.
    if (!evText)
        return std::nullopt;
    const Bitmap ev(*evText);
    const Bitmap key(readSmallFile(capabilities + QStringLiteral("key")).value_or("0"));
    const Bitmap rel(readSmallFile(capabilities + QStringLiteral("rel")).value_or("0"));
    const Bitmap abs(readSmallFile(capabilities + QStringLiteral("abs")).value_or("0"));

    // A code counts only when its event type is also set in ev, and types other than key, rel and
    // abs answer false.
    const auto has = [&](unsigned type, unsigned code) {
        if (!ev.has(type))
            return false;
        switch (type) {
        case EV_KEY:
            return key.has(code);
        case EV_REL:
            return rel.has(code);
        case EV_ABS:
            return abs.has(code);
        }
        return false;
    };
    return isKeyboardByCapabilities(has) || isPointingByCapabilities(has);
}

bool isPassThroughTwin(const QString &classDir)
{
    const auto name = readSmallFile(classDir + QStringLiteral("/device/name"));
    return name && name->startsWith(kPassThroughNamePrefix);
}

} // namespace

const QStringList &InputDeviceSurvey::lockedUdevProperties()
{
    static const QStringList properties{
        QStringLiteral("ID_INPUT_KEYBOARD"),      QStringLiteral("ID_INPUT_MOUSE"),
        QStringLiteral("ID_INPUT_POINTINGSTICK"), QStringLiteral("ID_INPUT_TOUCHPAD"),
        QStringLiteral("ID_INPUT_TOUCHSCREEN"),   QStringLiteral("ID_INPUT_TABLET"),
    };
    return properties;
}

InputDeviceSurvey InputDeviceSurvey::take(const QString &root, const AccessCheck &access)
{
    InputDeviceSurvey survey;
    // The live root becomes an empty prefix, so paths read "/dev/input" rather than "//dev/input".
    const QString base = root == QLatin1String("/") ? QString() : root;
    const QDir inputDir(base + QStringLiteral("/dev/input"));
    // QDir::System is needed because device nodes are not regular files.
    QStringList names = inputDir.entryList({QStringLiteral("event*")},
                                           QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        // Sorts by the number after "event", so event10 follows event9 rather than event1.
        return a.mid(5).toInt() < b.mid(5).toInt();
    });
    for (const QString &name : names) {
        InputNode node;
        node.name = name;
        node.path = inputDir.filePath(name);
        // A null AccessCheck marks every node unreadable.
        node.readable = access && access(node.path, R_OK);
        const QString classDir = base + QStringLiteral("/sys/class/input/") + name;
        // udev's verdict wins whenever a record exists: the node is lockable when any listed
        // property is set to 1.
        if (const auto properties = udevProperties(base, classDir)) {
            node.source = InputNodeSource::udev;
            node.lockable =
                std::any_of(lockedUdevProperties().begin(), lockedUdevProperties().end(),
                            [&properties](const QString &property) {
                                return properties->contains(property + QStringLiteral("=1"));
                            });
        } else if (const auto lockable = lockableByCapabilities(classDir)) {
            node.source = InputNodeSource::capabilities;
            node.lockable = *lockable;
        } else {
            // A node that cannot be classified counts as lockable, so if it is unreadable, the
            // verdict becomes denied rather than granted.
            node.source = InputNodeSource::unknown;
            node.lockable = true;
        }
        // Norv's own twins appear while a lock runs; they are never locked, so their access
        // rights must not turn a running lock into a missing permission.
        if (isPassThroughTwin(classDir))
            node.lockable = false;
        survey.nodes.push_back(std::move(node));
    }
    return survey;
}

InputAccess InputDeviceSurvey::access() const
{
    // Unlockable nodes are skipped, the first unreadable lockable node gives denied, and `any`
    // records that a lockable node was seen. With no nodes at all the result is noDevices.
    bool any = false;
    for (const InputNode &node : nodes) {
        if (!node.lockable)
            continue;
        if (!node.readable)
            return InputAccess::denied;
        any = true;
    }
    return any ? InputAccess::granted : InputAccess::noDevices;
}

} // namespace norv
