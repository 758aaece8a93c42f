#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace norv {

/** What the manager asks a hot-key service to register. */
struct HotKeyRequest
{
    /** Stored virtual key code (see KeyCodeTable). */
    quint32 keyCode = 0;
    /** Stored modifier mask (see shortcut_modifier). */
    quint32 modifiers = 0;
    /** The four-character code "NORV". */
    quint32 signature = 0;
    /** The action's position, 0 to 7. */
    quint32 number = 0;
    /** A stable name for services that identify shortcuts by text (the action's raw value). */
    QString name;
    /** What the shortcut does, for services that show it to the user. */
    QString description;
};

/** A registered hot key, as the service identifies it. */
using HotKeyHandle = quint64;

/** Why a service gave no handle for a combination. */
enum class HotKeyRefusal {
    /** Anything but the case below: no such key on this keyboard, held already for another
     *  number, no service. */
    other,
    /** Another program holds the combination (the X server answered the grab with BadAccess). */
    heldByAnotherProgram,
};

/**
 * A system-wide hot-key service: X key grabs, the desktop portal, or a fake in tests.
 * Registration answers at once; a combination the service refuses (another program holds it,
 * the key has no counterpart on this keyboard, or this service already holds it for another
 * number) gives no handle. A press of a registered combination emits activated() on the main
 * thread. Main thread only.
 */
class HotKeyBackend : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~HotKeyBackend() override = default;

    virtual std::optional<HotKeyHandle> registerHotKey(const HotKeyRequest &request) = 0;
    /** Why the latest registerHotKey() that gave no handle refused. */
    HotKeyRefusal lastRefusal() const { return m_lastRefusal; }
    virtual void unregisterHotKey(HotKeyHandle handle) = 0;

    /** Called before and after a batch of (un)registrations, so a service that replaces its
     *  whole set at once (the portal) sends it once. */
    virtual void beginUpdate() {}
    virtual void endUpdate() {}

    /** Whether the service can deliver hot keys at all in this session. */
    virtual bool isAvailable() const = 0;
    /** The service's name for the log ("X11 key grabs", "desktop portal"). */
    virtual QString name() const = 0;

Q_SIGNALS:
    /** A registered hot key was pressed. */
    void activated(quint32 signature, quint32 number);
    /** isAvailable() changed (a service found or lost asynchronously). */
    void availabilityChanged();

protected:
    void setLastRefusal(HotKeyRefusal refusal) { m_lastRefusal = refusal; }

private:
    HotKeyRefusal m_lastRefusal = HotKeyRefusal::other;
};

} // namespace norv
