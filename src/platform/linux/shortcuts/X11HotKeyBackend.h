#pragma once

#include "core/shortcuts/HotKeyBackend.h"

#include <QByteArray>
#include <QList>
#include <QMap>

#include <utility>

struct xcb_connection_t;
struct _XCBKeySymbols;
class QSocketNotifier;

namespace norv {

/**
 * Hot keys as passive key grabs on the root window, on a connection of Norv's own to the X
 * server, so presses reach Norv whichever window has the focus. Each combination is grabbed four
 * times (with and without Caps Lock and Num Lock) so the lock keys do not matter. Each grab is a
 * checked request answered before the next: a grab the server refuses because another client
 * holds it (BadAccess) gives no handle, lastRefusal() heldByAnotherProgram, and nothing of it is
 * kept.
 * Key codes go to keysyms through KeyCodeTable and to the keyboard's keycodes through the
 * server's keyboard mapping; the modifiers by physical key: command = Super (Mod4),
 * option = Alt (Mod1), control = Ctrl, shift = Shift. Main thread.
 */
class X11HotKeyBackend : public HotKeyBackend
{
    Q_OBJECT

public:
    /** Connects to `display` (empty: $DISPLAY). isAvailable() is false when that fails. */
    explicit X11HotKeyBackend(const QByteArray &display = {}, QObject *parent = nullptr);
    ~X11HotKeyBackend() override;

    std::optional<HotKeyHandle> registerHotKey(const HotKeyRequest &request) override;
    void unregisterHotKey(HotKeyHandle handle) override;
    /** Waits until the server has handled the batch, so released keys are free on return. */
    void endUpdate() override;
    bool isAvailable() const override;
    QString name() const override { return QStringLiteral("X11 key grabs"); }

    /** The X modifier state of a stored mask (without the lock variants). */
    static quint16 xModifiers(quint32 mask);

private:
    struct Grab
    {
        HotKeyRequest request;
        QList<quint8> keycodes;
        quint16 modifiers = 0;
    };

    void readEvents();
    void refreshKeyboard();
    QList<quint16> lockVariants(quint16 modifiers) const;
    bool grab(quint8 keycode, quint16 modifiers);
    void ungrab(const Grab &grab);

    xcb_connection_t *m_connection = nullptr;
    _XCBKeySymbols *m_keySymbols = nullptr;
    quint32 m_root = 0;
    quint16 m_numLockMask = 0;
    QSocketNotifier *m_notifier = nullptr;
    QMap<HotKeyHandle, Grab> m_grabs;
    HotKeyHandle m_lastHandle = 0;
    // Keycode and time of the last release, to tell auto-repeat from a new press.
    std::pair<quint8, quint32> m_lastRelease{0, 0};
};

} // namespace norv
