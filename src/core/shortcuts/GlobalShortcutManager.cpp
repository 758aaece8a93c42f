/*
 * Holds each shortcut action's binding in m_bindings, saves the list through PreferencesStore and
 * mirrors the enabled bindings onto the HotKeyBackend. The constructor loads the stored list,
 * possibly migrates it, fills in defaults, connects to the backend and registers. Every later edit
 * runs update(), then save(), then registerAll(), which drops every hot key and registers the
 * whole set again inside one beginUpdate()/endUpdate() batch. registerAll() records each action's
 * outcome in m_hotKeyRefs or m_refusals, which hotKeyState() reads, and reportRefusals() passes
 * each new refusal to the diagnostics sink once. Backend presses come back through onActivated()
 * as norvShortcutTriggered().
 */
#include "core/shortcuts/GlobalShortcutManager.h"

#include "core/base/NorvLogger.h"
#include "core/common/L10n.h"
#include "core/diagnostics/DiagnosticsSink.h"
#include "core/settings/PreferencesStore.h"
#include "core/shortcuts/KeyCodeFormatter.h"
#include "core/shortcuts/UnavailableHotKeyBackend.h"

namespace norv {

namespace {} // namespace

GlobalShortcutManager::GlobalShortcutManager(PreferencesStore &store, HotKeyBackend &backend,
                                             DiagnosticsSink *diagnostics, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_backend(backend)
    , m_diagnostics(diagnostics)
{
    bool decodedStored = false;
    if (const std::optional<QByteArray> stored = m_store.dataValue(storageKey())) {
        // A value that does not decode is ignored but kept: the next save replaces it.
        if (const auto decoded = ShortcutBinding::decodeList(*stored)) {
            // If the stored list names an action twice, the last entry wins because each insert
            // replaces the one before. A list that fails to decode leaves decodedStored false, so
            // every action takes its default and no migration runs.
            for (const ShortcutBinding &binding : *decoded)
                m_bindings.insert(binding.action, binding);
            decodedStored = true;
        }
    }
    // Gives any action missing from the stored list its default, so after this loop m_bindings
    // holds every action in kAllShortcutActions.
    for (ShortcutAction action : kAllShortcutActions) {
        if (!m_bindings.contains(action))
            m_bindings.insert(action, ShortcutBinding::defaultFor(action));
    }
    // A decoded list with no marker counts as version 1 and is migrated. Example: marker absent
    // gives 1, and 1 < 2 calls migrateFirstDefaults(), whose save() writes 2, so the next start
    // skips it. A fresh profile with nothing stored already holds the current defaults and skips
    // migration.
    if (decodedStored && m_store.intValue(defaultsVersionKey()).value_or(1) < kDefaultsVersion)
        migrateFirstDefaults();
    if (!m_handlerInstalled) {
        m_handlerInstalled = true;
        connect(&m_backend, &HotKeyBackend::activated, this, &GlobalShortcutManager::onActivated);
        // Runs when availability is gained or lost. The warning is sent only on loss: to the
        // diagnostics sink when one was given, otherwise to the log. The signal is emitted in both
        // cases.
        connect(&m_backend, &HotKeyBackend::availabilityChanged, this, [this] {
            if (!m_backend.isAvailable() && m_diagnostics)
                m_diagnostics->report(DiagnosticsLevel::warning, NorvLogCategory::app,
                                      QStringLiteral("diag.event.shortcutsUnavailable"));
            else if (!m_backend.isAvailable())
                qCWarning(NorvLogger::log(NorvLogCategory::app),
                          "Global shortcuts: %s is not available; no shortcut works",
                          qUtf8Printable(m_backend.name()));
            Q_EMIT hotKeyServiceAvailabilityChanged();
        });
    }
    registerAll();
}

GlobalShortcutManager::~GlobalShortcutManager()
{
    // The handles are released in one batch, so a service that replaces its whole set at once
    // sends that change once.
    m_backend.beginUpdate();
    for (HotKeyHandle handle : std::as_const(m_hotKeyRefs))
        m_backend.unregisterHotKey(handle);
    m_backend.endUpdate();
}

ShortcutBinding GlobalShortcutManager::binding(ShortcutAction action) const
{
    return m_bindings.value(action, ShortcutBinding::defaultFor(action));
}

QList<ShortcutBinding> GlobalShortcutManager::allBindings() const
{
    QList<ShortcutBinding> bindings;
    for (ShortcutAction action : kAllShortcutActions)
        bindings.append(binding(action));
    return bindings;
}

void GlobalShortcutManager::update(const ShortcutBinding &binding)
{
    // Replaces the action's binding outright and does not consult conflicts(). Two enabled actions
    // may therefore share a combination, and a service that already holds it for one number
    // refuses it for the later action in kAllShortcutActions order.
    m_bindings.insert(binding.action, binding);
    save();
    registerAll();
    Q_EMIT bindingsChanged();
}

void GlobalShortcutManager::reset(ShortcutAction action)
{
    update(ShortcutBinding::defaultFor(action));
}

void GlobalShortcutManager::clear(ShortcutAction action)
{
    // Starts from the current binding, so the key code and mask stay stored. Only isEnabled
    // changes, which makes registerAll() skip the action and hotKeyState() report it as cleared.
    ShortcutBinding cleared = binding(action);
    cleared.isEnabled = false;
    update(cleared);
}

QList<ShortcutAction> GlobalShortcutManager::conflicts(const ShortcutBinding &candidate) const
{
    QList<ShortcutAction> result;
    // A disabled candidate never conflicts. Otherwise only enabled bindings of other actions with
    // the identical key code and mask count, listed in m_bindings' key order.
    if (!candidate.isEnabled)
        return result;
    for (const ShortcutBinding &stored : std::as_const(m_bindings)) {
        if (stored.isEnabled && stored.action != candidate.action &&
            stored.keyCode == candidate.keyCode && stored.modifiers == candidate.modifiers)
            result.append(stored.action);
    }
    return result;
}

bool GlobalShortcutManager::isHotKeyServiceAvailable() const
{
    return m_backend.isAvailable();
}

GlobalShortcutManager::HotKeyState GlobalShortcutManager::hotKeyState(ShortcutAction action) const
{
    // The checks run in priority order: a cleared binding reads cleared even while paused, and a
    // registered one reads active. An enabled binding with no recorded outcome falls back to
    // refused.
    if (!binding(action).isEnabled)
        return HotKeyState::cleared;
    if (m_hotKeyRefs.contains(action))
        return HotKeyState::active;
    if (m_paused)
        return HotKeyState::paused;
    return m_refusals.value(action, HotKeyState::refused);
}

void GlobalShortcutManager::setHotKeysPaused(bool paused)
{
    // Returning early on an equal value keeps a repeated call from dropping and re-registering
    // every hot key.
    if (m_paused == paused)
        return;
    m_paused = paused;
    registerAll();
}

bool GlobalShortcutManager::hasRequiredModifier(quint32 mask)
{
    using namespace shortcut_modifier;
    // Example: Shift alone (0x200) masks to 0 and fails. Super+Shift (0x300) leaves 0x100 and
    // passes.
    return (mask & (command | option | control)) != 0;
}

void GlobalShortcutManager::migrateFirstDefaults()
{
    // A binding equal to its action's first default was never changed by the user: it moves to
    // the current default. Everything else was chosen and stays as it is.
    QList<ShortcutAction> moved;
    for (auto it = m_bindings.begin(); it != m_bindings.end(); ++it) {
        // Only a binding holding exactly the first default key and mask moves. isEnabled is left
        // as stored, so a cleared first default moves but stays cleared.
        if (it->keyCode == firstDefaultKeyCode(it.key()) &&
            it->modifiers == firstDefaultModifiers(it.key())) {
            it->keyCode = defaultKeyCode(it.key());
            it->modifiers = defaultModifiers(it.key());
            moved.append(it.key());
        }
    }
    // A new default the user already took for another action is left to that action.
    for (ShortcutAction action : std::as_const(moved)) {
        // This runs after all moves, so it compares final values. A moved binding whose new
        // default matches an enabled binding that did not move is disabled. Two moved bindings are
        // never compared with each other.
        ShortcutBinding &binding = m_bindings[action];
        for (const ShortcutBinding &kept : std::as_const(m_bindings)) {
            if (!moved.contains(kept.action) && kept.isEnabled && kept.keyCode == binding.keyCode &&
                kept.modifiers == binding.modifiers)
                binding.isEnabled = false;
        }
    }
    // The save writes the version marker, so the migration does not repeat on the next start.
    save();
}

void GlobalShortcutManager::registerAll()
{
    m_backend.beginUpdate();
    // Every hot key is released before any is registered, so swapping two actions' combinations
    // does not collide with the old holder.
    for (HotKeyHandle handle : std::as_const(m_hotKeyRefs))
        m_backend.unregisterHotKey(handle);
    m_hotKeyRefs.clear();
    // Both outcome maps start empty on each pass. While paused the loop records nothing, and
    // hotKeyState() then reads every enabled action as paused.
    m_refusals.clear();
    for (ShortcutAction action : kAllShortcutActions) {
        const auto stored = m_bindings.constFind(action);
        if (stored == m_bindings.constEnd() || !stored->isEnabled || m_paused)
            continue;
        if (!hasRequiredModifier(stored->modifiers)) {
            m_refusals.insert(action, HotKeyState::needsModifier);
            continue;
        }
        HotKeyRequest request;
        request.keyCode = stored->keyCode;
        request.modifiers = stored->modifiers;
        request.signature = kSignature;
        request.number = hotKeyNumber(action);
        request.name = toString(action);
        request.description = L10n::tr(localizationKey(action), QLocale::system());
        // lastRefusal() describes only the latest failed call, so it is read straight after this
        // one.
        if (const std::optional<HotKeyHandle> handle = m_backend.registerHotKey(request))
            m_hotKeyRefs.insert(action, *handle);
        else
            m_refusals.insert(action, m_backend.lastRefusal() == HotKeyRefusal::heldByAnotherProgram
                                          ? HotKeyState::heldByAnotherProgram
                                          : HotKeyState::refused);
    }
    m_backend.endUpdate();
    // Skipped while paused because m_refusals is empty then. Reporting would erase
    // m_reportedRefusals, and every recording would report the same refusals again.
    if (!m_paused)
        reportRefusals();
    Q_EMIT registrationsChanged();
}

void GlobalShortcutManager::reportRefusals()
{
    if (!m_diagnostics)
        return;
    // Each refusal once: registering again after an edit or a recording repeats no news, and an
    // action that registered since may be reported again when it is refused anew.
    for (ShortcutAction action : kAllShortcutActions) {
        const auto refusal = m_refusals.constFind(action);
        // An action with no refusal on this pass forgets its reported state, so a later refusal
        // counts as news again.
        if (refusal == m_refusals.constEnd()) {
            m_reportedRefusals.remove(action);
            continue;
        }
        const auto reported = m_reportedRefusals.constFind(action);
        // A refusal is reported again only when its kind changes, for example needsModifier after
        // refused was logged.
        if (reported != m_reportedRefusals.constEnd() && *reported == *refusal)
            continue;
        m_reportedRefusals.insert(action, *refusal);
        const ShortcutBinding stored = binding(action);
        m_diagnostics->report(DiagnosticsLevel::warning, NorvLogCategory::app,
                              *refusal == HotKeyState::heldByAnotherProgram
                                  ? QStringLiteral("diag.event.shortcutTaken")
                                  : QStringLiteral("diag.event.shortcutRefused"),
                              {diagnosticsText(localizationKey(action)),
                               KeyCodeFormatter::linuxLabel(stored.keyCode, stored.modifiers)});
    }
}

void GlobalShortcutManager::save()
{
    QList<ShortcutBinding> list;
    for (ShortcutAction action : kAllShortcutActions) {
        const auto stored = m_bindings.constFind(action);
        if (stored != m_bindings.constEnd())
            list.append(*stored);
    }
    // The list and the marker are always written together, so any saved list counts as holding the
    // current defaults.
    m_store.setData(storageKey(), ShortcutBinding::encodeList(list));
    m_store.setInteger(defaultsVersionKey(), kDefaultsVersion);
}

void GlobalShortcutManager::onActivated(quint32 signature, quint32 number)
{
    // The signature is not compared: every hot key of this service is Norv's.
    Q_UNUSED(signature);
    // A number with no matching action gives nullopt, and the press is dropped without a signal.
    if (const std::optional<ShortcutAction> action = shortcutActionForHotKeyNumber(number))
        Q_EMIT norvShortcutTriggered(*action);
}

} // namespace norv
