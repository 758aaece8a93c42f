#pragma once

#include "core/shortcuts/HotKeyBackend.h"
#include "core/shortcuts/ShortcutBinding.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>

#include <functional>
#include <memory>

namespace norv {

class DiagnosticsSink;
class PreferencesStore;

/**
 * Keeps one binding per shortcut action, stores them under "norv.shortcuts", registers the
 * enabled ones with the hot-key service and announces presses with norvShortcutTriggered(). It
 * does not act on an action itself: the shortcut router does.
 *
 * Bindings are read once at construction: a stored value that fails to decode counts as absent
 * (and stays stored until the next save), and every action without a stored binding gets its
 * default. Bindings saved before the defaults moved to Super that still hold an old default move
 * to the new one, once (a marker is saved with every save); anything else the user stored stays.
 * Every update(), reset() and clear() saves at once and registers all eight actions again.
 *
 * A cleared binding (isEnabled false) registers nothing. A combination without Super, Alt or
 * Ctrl is never registered: it would take a plain key from every application. A combination the
 * service refuses leaves that action without a hot key; its binding stays stored and enabled,
 * and hotKeyState() says why. While paused (a combination is being recorded) nothing is
 * registered, so every key reaches Norv's own windows. Main thread only.
 */
class GlobalShortcutManager : public QObject
{
    Q_OBJECT

public:
    /** Where an action's hot key stands after the latest registration. */
    enum class HotKeyState {
        /** Registered: a press reaches Norv. */
        active,
        /** The binding is cleared: no combination. */
        cleared,
        /** All hot keys are released while a combination is being recorded. */
        paused,
        /** Another program holds the combination. */
        heldByAnotherProgram,
        /** The combination has no Super, Alt or Ctrl and is not registered. */
        needsModifier,
        /** The service refused it for another reason (no such key, no service). */
        refused,
    };

    /** The preferences key of the stored bindings. */
    static QString storageKey() { return QStringLiteral("norv.shortcuts"); }
    /** The preferences key saved beside them: which set of defaults they were saved under. */
    static QString defaultsVersionKey() { return QStringLiteral("norv.shortcuts.defaults"); }
    /** The current set of defaults (1: the first ones, before they all held Super). */
    static constexpr qint64 kDefaultsVersion = 2;
    /** The name of the press announcement, "norv.shortcut.triggered". */
    static QString notificationName() { return QStringLiteral("norv.shortcut.triggered"); }
    /** The hot-key signature, the four-character code "NORV". */
    static constexpr quint32 kSignature = 0x4E4F5256;

    /** Reads the bindings from store, connects to backend's presses and registers all.
     *  `diagnostics` hears of every combination the desktop refuses and of a lost hot-key
     *  service. */
    GlobalShortcutManager(PreferencesStore &store, HotKeyBackend &backend,
                          DiagnosticsSink *diagnostics = nullptr, QObject *parent = nullptr);
    ~GlobalShortcutManager() override;

    /** The stored binding of the action, or its default when none is stored. */
    ShortcutBinding binding(ShortcutAction action) const;
    /** binding() of every action in action order. */
    QList<ShortcutBinding> allBindings() const;
    /** Stores the binding for its action, saves, registers all again. */
    void update(const ShortcutBinding &binding);
    /** Stores the action's default binding, saves, registers all again. */
    void reset(ShortcutAction action);
    /** Stores the action's binding as cleared (disabled), saves, registers all again. */
    void clear(ShortcutAction action);
    /** The other actions whose enabled binding has the candidate's key code and mask; empty for
     *  a disabled candidate. In action order. */
    QList<ShortcutAction> conflicts(const ShortcutBinding &candidate) const;

    /** Whether the action currently holds a hot key. */
    bool isRegistered(ShortcutAction action) const { return m_hotKeyRefs.contains(action); }
    /** Whether the hot-key service can deliver anything in this session. */
    bool isHotKeyServiceAvailable() const;
    /** Where the action's hot key stands. */
    HotKeyState hotKeyState(ShortcutAction action) const;

    /** Releases every hot key (true) or registers all again (false). */
    void setHotKeysPaused(bool paused);
    bool hotKeysPaused() const { return m_paused; }

    /** Whether a mask holds Super, Alt or Ctrl: Shift alone still types a character. */
    static bool hasRequiredModifier(quint32 mask);

Q_SIGNALS:
    /** "norv.shortcut.triggered": the hot key of the action was pressed. */
    void norvShortcutTriggered(norv::ShortcutAction action);
    /** A binding was stored by update() or reset(). */
    void bindingsChanged();
    /** isHotKeyServiceAvailable() changed. */
    void hotKeyServiceAvailabilityChanged();
    /** All actions were registered again; hotKeyState() may have changed. */
    void registrationsChanged();

private:
    void migrateFirstDefaults();
    void registerAll();
    void reportRefusals();
    void save();
    void onActivated(quint32 signature, quint32 number);

    PreferencesStore &m_store;
    HotKeyBackend &m_backend;
    DiagnosticsSink *const m_diagnostics;
    QMap<ShortcutAction, ShortcutBinding> m_bindings;
    QMap<ShortcutAction, HotKeyHandle> m_hotKeyRefs;
    QMap<ShortcutAction, HotKeyState> m_refusals;
    /** The refusals already in the diagnostics log. */
    QMap<ShortcutAction, HotKeyState> m_reportedRefusals;
    bool m_paused = false;
    bool m_handlerInstalled = false;
};

} // namespace norv
