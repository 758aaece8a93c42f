/*
 * Registers hot keys as passive key grabs on an X screen's root window through its own xcb
 * connection, and reports presses of grabbed combinations. Each registration looks up every
 * keycode the current keymap gives the requested keysym and grabs each under four modifier states,
 * so Caps Lock and Num Lock do not block a match. Events are read when a QSocketNotifier sees the
 * socket readable, and by queued calls after requests whose replies may have queued events. A
 * mapping change reloads the keysym table and the Num Lock bit; a lost connection disables the
 * notifier and drops all grabs.
 */
#include "platform/linux/shortcuts/X11HotKeyBackend.h"

#include "core/base/NorvLogger.h"
#include "core/shortcuts/KeyCodeFormatter.h"
#include "core/shortcuts/KeyCodeTable.h"

#include <QSocketNotifier>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>

namespace norv {

namespace {

constexpr xcb_keysym_t kNumLockKeysym = 0xff7f;
// Only Shift, Control, Mod1 and Mod4 take part in matching; readEvents masks out every other state
// bit, including Lock and the Num Lock modifier.
constexpr quint16 kRelevantModifiers =
    XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

} // namespace

X11HotKeyBackend::X11HotKeyBackend(const QByteArray &display, QObject *parent)
    : HotKeyBackend(parent)
{
    int screenNumber = 0;
    // An empty name passes nullptr so xcb uses DISPLAY; screenNumber receives the screen the name
    // selects.
    m_connection = xcb_connect(display.isEmpty() ? nullptr : display.constData(), &screenNumber);
    if (xcb_connection_has_error(m_connection)) {
        qCWarning(NorvLogger::log(NorvLogCategory::app),
                  "Global shortcuts: cannot connect to the X server %s",
                  display.isEmpty() ? qgetenv("DISPLAY").constData() : display.constData());
        // xcb_connect returns a connection object even on error, and it must still be
        // disconnected; the null pointer then makes isAvailable false.
        xcb_disconnect(m_connection);
        m_connection = nullptr;
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    // Steps the root iterator to the selected screen, for example one step for screenNumber 1.
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    m_root = screens.data->root;
    m_keySymbols = xcb_key_symbols_alloc(m_connection);
    // Needs m_keySymbols, so it runs only after the table is allocated.
    refreshKeyboard();

    // Wakes readEvents whenever the connection's socket has data.
    m_notifier =
        new QSocketNotifier(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11HotKeyBackend::readEvents);
}

X11HotKeyBackend::~X11HotKeyBackend()
{
    if (!m_connection)
        return;
    // Closing the connection drops every grab it holds.
    xcb_key_symbols_free(m_keySymbols);
    xcb_disconnect(m_connection);
}

bool X11HotKeyBackend::isAvailable() const
{
    return m_connection && !xcb_connection_has_error(m_connection);
}

// Command maps to Mod4 and option to Mod1; shift plus command gives Shift|Mod4. The result uses
// only kRelevantModifiers bits, so it compares directly with masked event state.
quint16 X11HotKeyBackend::xModifiers(quint32 mask)
{
    quint16 modifiers = 0;
    if (mask & shortcut_modifier::command)
        modifiers |= XCB_MOD_MASK_4;
    if (mask & shortcut_modifier::shift)
        modifiers |= XCB_MOD_MASK_SHIFT;
    if (mask & shortcut_modifier::option)
        modifiers |= XCB_MOD_MASK_1;
    if (mask & shortcut_modifier::control)
        modifiers |= XCB_MOD_MASK_CONTROL;
    return modifiers;
}

void X11HotKeyBackend::refreshKeyboard()
{
    // Mod2 is the default when no Num Lock keycode is found or the mapping request fails.
    m_numLockMask = XCB_MOD_MASK_2;
    xcb_keycode_t *numLockCodes = xcb_key_symbols_get_keycode(m_keySymbols, kNumLockKeysym);
    xcb_get_modifier_mapping_reply_t *mapping = xcb_get_modifier_mapping_reply(
        m_connection, xcb_get_modifier_mapping(m_connection), nullptr);
    if (mapping && numLockCodes) {
        const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(mapping);
        const int perModifier = mapping->keycodes_per_modifier;
        // The mapping has eight rows (Shift, Lock, Control, Mod1 to Mod5) of keycodes_per_modifier
        // slots, with 0 for an empty slot. The row index is the bit index: a Num Lock keycode in
        // row 4 gives 1 << 4, the Mod2 bit.
        for (int modifier = 0; modifier < 8; ++modifier) {
            for (int i = 0; i < perModifier; ++i) {
                const xcb_keycode_t code = codes[modifier * perModifier + i];
                for (xcb_keycode_t *n = numLockCodes; code && *n != XCB_NO_SYMBOL; ++n) {
                    if (*n == code)
                        m_numLockMask = quint16(1u << modifier);
                }
            }
        }
    }
    // free on a null pointer does nothing, so a failed request needs no separate branch.
    std::free(mapping);
    std::free(numLockCodes);
}

QList<quint16> X11HotKeyBackend::lockVariants(quint16 modifiers) const
{
    // The combination alone, with Caps Lock, with Num Lock, and with both, since the server
    // matches grab modifiers exactly.
    return {modifiers, quint16(modifiers | XCB_MOD_MASK_LOCK), quint16(modifiers | m_numLockMask),
            quint16(modifiers | XCB_MOD_MASK_LOCK | m_numLockMask)};
}

bool X11HotKeyBackend::grab(quint8 keycode, quint16 modifiers)
{
    // A checked request waits for the server's answer to this one grab, so a refusal is known
    // here rather than arriving later as an error event nobody can place.
    const xcb_void_cookie_t cookie = xcb_grab_key_checked(
        m_connection, 1, m_root, modifiers, keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    if (xcb_generic_error_t *error = xcb_request_check(m_connection, cookie)) {
        // BadAccess: another client holds a grab of this key and modifier state.
        if (error->error_code == XCB_ACCESS)
            setLastRefusal(HotKeyRefusal::heldByAnotherProgram);
        std::free(error);
        // Any error refuses the grab; only BadAccess changes the refusal reason from other.
        return false;
    }
    return true;
}

void X11HotKeyBackend::ungrab(const Grab &held)
{
    for (quint8 keycode : held.keycodes) {
        for (quint16 variant : lockVariants(held.modifiers))
            xcb_ungrab_key(m_connection, keycode, m_root, variant);
    }
    // Ungrab requests have no reply, so without a flush they could sit in the output buffer.
    xcb_flush(m_connection);
}

std::optional<HotKeyHandle> X11HotKeyBackend::registerHotKey(const HotKeyRequest &request)
{
    // Reset first, so any refusal below that is not BadAccess reports other.
    setLastRefusal(HotKeyRefusal::other);
    if (!isAvailable())
        return std::nullopt;
    const KeyCodeTable::Entry *entry = KeyCodeTable::forKeyCode(request.keyCode);
    if (!entry)
        return std::nullopt;

    Grab held;
    held.request = request;
    held.modifiers = xModifiers(request.modifiers);
    // One keysym can sit on several keycodes; each distinct keycode is grabbed, duplicates
    // dropped.
    xcb_keycode_t *keycodes = xcb_key_symbols_get_keycode(m_keySymbols, entry->keysym);
    for (xcb_keycode_t *code = keycodes; code && *code != XCB_NO_SYMBOL; ++code) {
        if (!held.keycodes.contains(*code))
            held.keycodes.append(*code);
    }
    std::free(keycodes);
    // Refused when the current keymap has no key for this keysym.
    if (held.keycodes.isEmpty())
        return std::nullopt;
    // The server lets a client grab its own combination twice; only one action may own it.
    for (const Grab &other : std::as_const(m_grabs)) {
        if (other.modifiers == held.modifiers && other.keycodes == held.keycodes)
            return std::nullopt;
    }

    // done holds only keycodes already reached, so a refusal releases those, including variants of
    // the current keycode taken before the refusal.
    Grab done = held;
    done.keycodes.clear();
    for (quint8 keycode : std::as_const(held.keycodes)) {
        done.keycodes.append(keycode);
        for (quint16 variant : lockVariants(held.modifiers)) {
            if (!grab(keycode, variant)) {
                // Another client holds it: release what this attempt took, keep nothing.
                ungrab(done);
                return std::nullopt;
            }
        }
    }
    const HotKeyHandle handle = ++m_lastHandle;
    // The stored grab keeps the full keycode list, which unregisterHotKey and readEvents use.
    m_grabs.insert(handle, held);
    // Replies may have pulled events into xcb's queue without waking the notifier.
    QMetaObject::invokeMethod(this, &X11HotKeyBackend::readEvents, Qt::QueuedConnection);
    return handle;
}

void X11HotKeyBackend::unregisterHotKey(HotKeyHandle handle)
{
    const auto held = m_grabs.constFind(handle);
    if (held == m_grabs.constEnd())
        return;
    // After the connection is lost no requests are sent; the grab is only forgotten.
    if (isAvailable())
        ungrab(*held);
    m_grabs.erase(held);
}

void X11HotKeyBackend::endUpdate()
{
    if (!isAvailable())
        return;
    // Ungrabs have no reply; a round trip behind them means the server has applied them, so a
    // key released for recording reaches the focused window from the next press on.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    // The round trip may have read events into xcb's queue without the socket waking the notifier.
    QMetaObject::invokeMethod(this, &X11HotKeyBackend::readEvents, Qt::QueuedConnection);
}

void X11HotKeyBackend::readEvents()
{
    // Once a lost connection has disabled the notifier, reading stops for good.
    if (!m_connection || !m_notifier->isEnabled())
        return;
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        // The high bit marks events sent by another client; masking it off leaves the event type.
        const quint8 type = event->response_type & 0x7f;
        if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) {
            const auto *key = reinterpret_cast<xcb_key_press_event_t *>(event);
            if (type == XCB_KEY_RELEASE) {
                // The release's keycode and time are kept so the next press can be recognised as
                // repeat.
                m_lastRelease = {key->detail, key->time};
            } else if (!(m_lastRelease.first == key->detail && m_lastRelease.second == key->time)) {
                // A press stamped with the time of the release before it is auto-repeat.
                const quint16 state = key->state & kRelevantModifiers;
                // The first grab with this exact modifier state and keycode is reported.
                for (const Grab &held : std::as_const(m_grabs)) {
                    if (held.modifiers == state && held.keycodes.contains(key->detail)) {
                        Q_EMIT activated(held.request.signature, held.request.number);
                        break;
                    }
                }
            }
        } else if (type == XCB_MAPPING_NOTIFY) {
            // Keeps the keysym table current and re-finds the Num Lock bit; grabs already held
            // keep their old keycodes.
            xcb_refresh_keyboard_mapping(m_keySymbols,
                                         reinterpret_cast<xcb_mapping_notify_event_t *>(event));
            refreshKeyboard();
        }
        std::free(event);
    }
    // Checked after the queue is drained, so events received before the loss are still handled.
    if (xcb_connection_has_error(m_connection)) {
        qCWarning(NorvLogger::log(NorvLogCategory::app),
                  "Global shortcuts: the connection to the X server was lost");
        m_notifier->setEnabled(false);
        m_grabs.clear();
        Q_EMIT availabilityChanged();
    }
}

} // namespace norv
