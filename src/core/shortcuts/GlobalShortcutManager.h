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

class PreferencesStore;

/**
 * Keeps one binding per shortcut action, stores them under "norv.shortcuts", registers the
 * enabled ones with the hot-key service and announces presses with norvShortcutTriggered(). It
 * does not act on an action itself: the shortcut router does.
 *
 * Bindings are read once at construction: a stored value that fails to decode counts as absent
 * (and stays stored until the next save), and every action without a stored binding gets its
 * default. Every update() and reset() saves at once and registers all eight actions again.
 * A combination the service refuses leaves that action without a hot key, silently; its binding
 * stays stored and enabled. Main thread only.
 */
class GlobalShortcutManager : public QObject
{
    Q_OBJECT

public:
    using BackendFactory = std::function<std::unique_ptr<HotKeyBackend>()>;

    /** The preferences key of the stored bindings. */
    static QString storageKey() { return QStringLiteral("norv.shortcuts"); }
    /** The name of the press announcement, "norv.shortcut.triggered". */
    static QString notificationName() { return QStringLiteral("norv.shortcut.triggered"); }
    /** The hot-key signature, the four-character code "NORV". */
    static constexpr quint32 kSignature = 0x4E4F5256;

    /** Reads the bindings from store, connects to backend's presses and registers all. */
    GlobalShortcutManager(PreferencesStore &store, HotKeyBackend &backend,
                          QObject *parent = nullptr);
    ~GlobalShortcutManager() override;

    /**
     * The process-wide instance on PreferencesStore::standard() and the backend made by the
     * factory set with setSharedBackendFactory() (no hot keys at all without one), created on
     * first access.
     */
    static GlobalShortcutManager &shared();
    /** Sets how shared() makes its hot-key service; only takes effect before first access. */
    static void setSharedBackendFactory(BackendFactory factory);

    /** The stored binding of the action, or its default when none is stored. */
    ShortcutBinding binding(ShortcutAction action) const;
    /** binding() of every action in action order. */
    QList<ShortcutBinding> allBindings() const;
    /** Stores the binding for its action, saves, registers all again. */
    void update(const ShortcutBinding &binding);
    /** Stores the action's default binding, saves, registers all again. */
    void reset(ShortcutAction action);
    /** The other actions whose enabled binding has the candidate's key code and mask; empty for
     *  a disabled candidate. In action order. */
    QList<ShortcutAction> conflicts(const ShortcutBinding &candidate) const;

    /** Whether the action currently holds a hot key. */
    bool isRegistered(ShortcutAction action) const { return m_hotKeyRefs.contains(action); }
    /** Whether the hot-key service can deliver anything in this session. */
    bool isHotKeyServiceAvailable() const;

Q_SIGNALS:
    /** "norv.shortcut.triggered": the hot key of the action was pressed. */
    void norvShortcutTriggered(norv::ShortcutAction action);
    /** A binding was stored by update() or reset(). */
    void bindingsChanged();
    /** isHotKeyServiceAvailable() changed. */
    void hotKeyServiceAvailabilityChanged();

private:
    void registerAll();
    void save();
    void onActivated(quint32 signature, quint32 number);

    PreferencesStore &m_store;
    HotKeyBackend &m_backend;
    QMap<ShortcutAction, ShortcutBinding> m_bindings;
    QMap<ShortcutAction, HotKeyHandle> m_hotKeyRefs;
    bool m_handlerInstalled = false;
};

} // namespace norv
