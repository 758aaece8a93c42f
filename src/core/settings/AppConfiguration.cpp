/*
 * Keeps the app's settings in a PreferencesStore. The constructor reads each key into a member,
 * and a missing key leaves the member's own initial value, except where a default is given
 * explicitly. Every setter goes through update(), which writes the store and emits the matching
 * signal only when the value changed. Module switches are read from and written to the store
 * directly, with no member and no signal. Island values come from the applied snapshot of
 * whichever DynamicIslandConfiguration the provider returns, watched from first use. Legacy keys
 * are copied once, guarded by a flag key in this store.
 */
#include "core/settings/AppConfiguration.h"

#include "core/settings/DynamicIslandConfiguration.h"
#include "core/settings/PreferencesStore.h"
#include "core/settings/SettingsLog.h"

#include <QMetaMethod>

#include <type_traits>

namespace norv {

namespace {

namespace key {
// These strings are the names stored on disk. Changing one makes values saved under the old name
// unreadable, and they fall back to defaults.
const QString launchAtLogin = QStringLiteral("launchAtLogin");
const QString runInBackground = QStringLiteral("runInBackground");
const QString theme = QStringLiteral("theme");
// The stored name, "closeBehavior", differs from the member's name.
const QString closeWindowBehavior = QStringLiteral("closeBehavior");
const QString monitorUpdateInterval = QStringLiteral("monitor.interval");
// The tray switches are stored under "menubar." names, a prefix that isMigratedKey copies from a
// legacy store.
const QString trayShowsCPU = QStringLiteral("menubar.cpu");
const QString trayShowsRAM = QStringLiteral("menubar.ram");
const QString trayShowsDisk = QStringLiteral("menubar.disk");
const QString trayShowsTemperature = QStringLiteral("menubar.temp");
const QString monitorSidebarEnabled = QStringLiteral("sidebar.monitor.enabled");
const QString monitorSidebarEdge = QStringLiteral("sidebar.monitor.edge");
const QString monitorSidebarWidth = QStringLiteral("sidebar.monitor.width");
const QString monitorSidebarPinned = QStringLiteral("sidebar.monitor.pinned");
const QString monitorSidebarDisplayMode = QStringLiteral("sidebar.monitor.displayMode");
const QString monitorSidebarDisplayID = QStringLiteral("sidebar.monitor.displayID");
const QString deviceAutoUnlockSeconds = QStringLiteral("device.autoUnlockSeconds");
const QString deviceLockDeviceIds = QStringLiteral("device.lockDevices");
const QString language = QStringLiteral("app.language");
const QString dynamicIslandAutostart = QStringLiteral("island.autostart");
const QString memoryReclaimEnabled = QStringLiteral("memory.reclaim.enabled");
const QString memoryReclaimAutoEnabled = QStringLiteral("memory.reclaim.auto");
const QString memoryReclaimIntervalMinutes = QStringLiteral("memory.reclaim.intervalMinutes");
const QString memoryReclaimThresholdUnit = QStringLiteral("memory.reclaim.thresholdUnit");
const QString memoryReclaimThresholdPercent = QStringLiteral("memory.reclaim.thresholdPercent");
const QString memoryReclaimThresholdGigabytes = QStringLiteral("memory.reclaim.thresholdGB");
const QString memoryReclaimNotify = QStringLiteral("memory.reclaim.notify");
} // namespace key

// A module's switch is stored under this prefix followed by toString(id).
const QString kModuleKeyPrefix = QStringLiteral("module.enabled.");
// The suite that migration opens when no legacy opener was set.
const QString kLegacySuiteName = QStringLiteral("Norv");

// Only keys starting with one of these four prefixes are migrated. For example, "app.language" and
// "menubar.cpu" are copied, but "theme", "monitor.interval" and the "sidebar.", "device." and
// "memory." keys are not.
bool isMigratedKey(const QString &name)
{
    for (const char *prefix : {"island.", "app.", "menubar.", "module.enabled."}) {
        if (name.startsWith(QLatin1String(prefix)))
            return true;
    }
    return false;
}

// These overloads choose the store setter from the value's type, so the update() template can
// write any member.
void storeValue(PreferencesStore &store, const QString &name, bool value)
{
    store.setBool(name, value);
}

void storeValue(PreferencesStore &store, const QString &name, double value)
{
    store.setDouble(name, value);
}

void storeValue(PreferencesStore &store, const QString &name, qint64 value)
{
    store.setInteger(name, value);
}

void storeValue(PreferencesStore &store, const QString &name, const QString &value)
{
    store.setString(name, value);
}

void storeValue(PreferencesStore &store, const QString &name, const QStringList &value)
{
    store.setStringList(name, value);
}

// Enums are stored as their name from toString and read back through the matching FromString
// parser.
template <typename Enum>
requires std::is_enum_v<Enum>
void storeValue(PreferencesStore &store, const QString &name, Enum value)
{
    store.setString(name, toString(value));
}

// An unset optional removes the key, so the next construction reads it as absent.
void storeValue(PreferencesStore &store, const QString &name, std::optional<quint32> value)
{
    if (value)
        store.setInteger(name, *value);
    else
        store.remove(name);
}

// A missing string becomes an empty QString; the FromString parser that receives it decides what
// that maps to.
QString storedString(const PreferencesStore &store, const QString &name)
{
    return store.stringValue(name).value_or(QString());
}

} // namespace

AppConfiguration::AppConfiguration(PreferencesStore &store,
                                   std::function<DynamicIslandConfiguration &()> island,
                                   QObject *parent, AppLanguage newLanguage)
    : QObject(parent)
    , m_store(store)
    , m_islandProvider(std::move(island))
{
    // Unlike the other bool keys, a missing launchAtLogin is explicitly false rather than the
    // member's initial value.
    m_launchAtLogin = store.boolValue(key::launchAtLogin).value_or(false);
    m_runInBackground = store.boolValue(key::runInBackground).value_or(m_runInBackground);
    m_theme = appThemeFromString(storedString(store, key::theme));
    m_closeWindowBehavior =
        closeWindowBehaviorFromString(storedString(store, key::closeWindowBehavior));
    m_monitorUpdateInterval =
        store.doubleValue(key::monitorUpdateInterval).value_or(m_monitorUpdateInterval);
    m_trayShowsCPU = store.boolValue(key::trayShowsCPU).value_or(m_trayShowsCPU);
    m_trayShowsRAM = store.boolValue(key::trayShowsRAM).value_or(m_trayShowsRAM);
    m_trayShowsDisk = store.boolValue(key::trayShowsDisk).value_or(m_trayShowsDisk);
    m_trayShowsTemperature =
        store.boolValue(key::trayShowsTemperature).value_or(m_trayShowsTemperature);
    m_monitorSidebarEnabled =
        store.boolValue(key::monitorSidebarEnabled).value_or(m_monitorSidebarEnabled);
    m_monitorSidebarEdge =
        monitorSidebarEdgeFromString(storedString(store, key::monitorSidebarEdge));
    m_monitorSidebarWidth =
        store.doubleValue(key::monitorSidebarWidth).value_or(m_monitorSidebarWidth);
    m_monitorSidebarPinned =
        store.boolValue(key::monitorSidebarPinned).value_or(m_monitorSidebarPinned);
    m_monitorSidebarDisplayMode =
        islandDisplayModeFromString(storedString(store, key::monitorSidebarDisplayMode));
    // The stored integer is handed to displayIdFromStoredInteger as an optional, absent included.
    m_monitorSidebarDisplayID =
        displayIdFromStoredInteger(store.intValue(key::monitorSidebarDisplayID));
    m_deviceAutoUnlockSeconds =
        store.intValue(key::deviceAutoUnlockSeconds).value_or(m_deviceAutoUnlockSeconds);
    // A missing device list becomes an empty list.
    m_deviceLockDeviceIds = store.stringListValue(key::deviceLockDeviceIds).value_or(QStringList());
    // An absent or unparseable language name falls back to newLanguage, which the caller supplies.
    m_language =
        enumFromString<AppLanguage>(storedString(store, key::language)).value_or(newLanguage);
    m_dynamicIslandAutostart =
        store.boolValue(key::dynamicIslandAutostart).value_or(m_dynamicIslandAutostart);
    m_memoryReclaimEnabled =
        store.boolValue(key::memoryReclaimEnabled).value_or(m_memoryReclaimEnabled);
    m_memoryReclaimAutoEnabled =
        store.boolValue(key::memoryReclaimAutoEnabled).value_or(m_memoryReclaimAutoEnabled);
    m_memoryReclaimIntervalMinutes =
        store.intValue(key::memoryReclaimIntervalMinutes).value_or(m_memoryReclaimIntervalMinutes);
    // The threshold unit is kept as raw text; whatever string is stored is taken as it is, without
    // parsing.
    m_memoryReclaimThresholdUnit =
        store.stringValue(key::memoryReclaimThresholdUnit).value_or(m_memoryReclaimThresholdUnit);
    m_memoryReclaimThresholdPercent = store.doubleValue(key::memoryReclaimThresholdPercent)
                                          .value_or(m_memoryReclaimThresholdPercent);
    m_memoryReclaimThresholdGigabytes = store.doubleValue(key::memoryReclaimThresholdGigabytes)
                                            .value_or(m_memoryReclaimThresholdGigabytes);
    m_memoryReclaimNotify =
        store.boolValue(key::memoryReclaimNotify).value_or(m_memoryReclaimNotify);
}

// Only the first preferred UI language counts. For example, ["de-DE", "ru-RU"] gives en, and
// ["ru"] gives ru. An empty list also gives en.
AppLanguage AppConfiguration::firstLanguage(const QStringList &uiLanguages)
{
    if (uiLanguages.isEmpty())
        return AppLanguage::en;
    return QLocale(uiLanguages.first()).language() == QLocale::Russian ? AppLanguage::ru
                                                                       : AppLanguage::en;
}

AppConfiguration::~AppConfiguration() = default;

QString AppConfiguration::legacyMigrationFlagKey()
{
    // The flag lives in the current store, never in the legacy one, so migration can be switched
    // off by setting it here.
    return QStringLiteral("org.norv.defaultsMigratedFromNorv");
}

template <typename T>
void AppConfiguration::update(T &member, const T &value, const QString &name,
                              void (AppConfiguration::*changed)())
{
    // The comparison is taken before the assignment, since afterwards the two would always be
    // equal.
    const bool differs = member != value;
    member = value;
    // The store is written on every call, even with an unchanged value; only the signal is
    // skipped.
    storeValue(m_store, name, value);
    if (differs)
        emit(this->*changed)();
}

void AppConfiguration::setLaunchAtLogin(bool value)
{
    update(m_launchAtLogin, value, key::launchAtLogin, &AppConfiguration::launchAtLoginChanged);
}

void AppConfiguration::setRunInBackground(bool value)
{
    update(m_runInBackground, value, key::runInBackground,
           &AppConfiguration::runInBackgroundChanged);
}

void AppConfiguration::setTheme(AppTheme value)
{
    update(m_theme, value, key::theme, &AppConfiguration::themeChanged);
}

void AppConfiguration::setCloseWindowBehavior(CloseWindowBehavior value)
{
    update(m_closeWindowBehavior, value, key::closeWindowBehavior,
           &AppConfiguration::closeWindowBehaviorChanged);
}

void AppConfiguration::setMonitorUpdateInterval(double value)
{
    update(m_monitorUpdateInterval, value, key::monitorUpdateInterval,
           &AppConfiguration::monitorUpdateIntervalChanged);
}

void AppConfiguration::setTrayShowsCPU(bool value)
{
    update(m_trayShowsCPU, value, key::trayShowsCPU, &AppConfiguration::trayShowsCPUChanged);
}

void AppConfiguration::setTrayShowsRAM(bool value)
{
    update(m_trayShowsRAM, value, key::trayShowsRAM, &AppConfiguration::trayShowsRAMChanged);
}

void AppConfiguration::setTrayShowsDisk(bool value)
{
    update(m_trayShowsDisk, value, key::trayShowsDisk, &AppConfiguration::trayShowsDiskChanged);
}

void AppConfiguration::setTrayShowsTemperature(bool value)
{
    update(m_trayShowsTemperature, value, key::trayShowsTemperature,
           &AppConfiguration::trayShowsTemperatureChanged);
}

void AppConfiguration::setMonitorSidebarEnabled(bool value)
{
    update(m_monitorSidebarEnabled, value, key::monitorSidebarEnabled,
           &AppConfiguration::monitorSidebarEnabledChanged);
}

void AppConfiguration::setMonitorSidebarEdge(MonitorSidebarEdge value)
{
    update(m_monitorSidebarEdge, value, key::monitorSidebarEdge,
           &AppConfiguration::monitorSidebarEdgeChanged);
}

void AppConfiguration::setMonitorSidebarWidth(double value)
{
    update(m_monitorSidebarWidth, value, key::monitorSidebarWidth,
           &AppConfiguration::monitorSidebarWidthChanged);
}

void AppConfiguration::setMonitorSidebarPinned(bool value)
{
    update(m_monitorSidebarPinned, value, key::monitorSidebarPinned,
           &AppConfiguration::monitorSidebarPinnedChanged);
}

void AppConfiguration::setMonitorSidebarDisplayMode(IslandDisplayMode value)
{
    update(m_monitorSidebarDisplayMode, value, key::monitorSidebarDisplayMode,
           &AppConfiguration::monitorSidebarDisplayModeChanged);
}

// Passing nullopt clears the stored display ID by removing its key.
void AppConfiguration::setMonitorSidebarDisplayID(std::optional<quint32> value)
{
    update(m_monitorSidebarDisplayID, value, key::monitorSidebarDisplayID,
           &AppConfiguration::monitorSidebarDisplayIDChanged);
}

void AppConfiguration::setDeviceAutoUnlockSeconds(qint64 value)
{
    update(m_deviceAutoUnlockSeconds, value, key::deviceAutoUnlockSeconds,
           &AppConfiguration::deviceAutoUnlockSecondsChanged);
}

void AppConfiguration::setDeviceLockDeviceIds(const QStringList &value)
{
    update(m_deviceLockDeviceIds, value, key::deviceLockDeviceIds,
           &AppConfiguration::deviceLockDeviceIdsChanged);
}

void AppConfiguration::setLanguage(AppLanguage value)
{
    update(m_language, value, key::language, &AppConfiguration::languageChanged);
}

void AppConfiguration::setDynamicIslandAutostart(bool value)
{
    update(m_dynamicIslandAutostart, value, key::dynamicIslandAutostart,
           &AppConfiguration::dynamicIslandAutostartChanged);
}

void AppConfiguration::setMemoryReclaimEnabled(bool value)
{
    update(m_memoryReclaimEnabled, value, key::memoryReclaimEnabled,
           &AppConfiguration::memoryReclaimEnabledChanged);
}

void AppConfiguration::setMemoryReclaimAutoEnabled(bool value)
{
    update(m_memoryReclaimAutoEnabled, value, key::memoryReclaimAutoEnabled,
           &AppConfiguration::memoryReclaimAutoEnabledChanged);
}

void AppConfiguration::setMemoryReclaimIntervalMinutes(qint64 value)
{
    update(m_memoryReclaimIntervalMinutes, value, key::memoryReclaimIntervalMinutes,
           &AppConfiguration::memoryReclaimIntervalMinutesChanged);
}

void AppConfiguration::setMemoryReclaimThresholdUnit(const QString &value)
{
    update(m_memoryReclaimThresholdUnit, value, key::memoryReclaimThresholdUnit,
           &AppConfiguration::memoryReclaimThresholdUnitChanged);
}

void AppConfiguration::setMemoryReclaimThresholdPercent(double value)
{
    update(m_memoryReclaimThresholdPercent, value, key::memoryReclaimThresholdPercent,
           &AppConfiguration::memoryReclaimThresholdPercentChanged);
}

void AppConfiguration::setMemoryReclaimThresholdGigabytes(double value)
{
    update(m_memoryReclaimThresholdGigabytes, value, key::memoryReclaimThresholdGigabytes,
           &AppConfiguration::memoryReclaimThresholdGigabytesChanged);
}

void AppConfiguration::setMemoryReclaimNotify(bool value)
{
    update(m_memoryReclaimNotify, value, key::memoryReclaimNotify,
           &AppConfiguration::memoryReclaimNotifyChanged);
}

MemoryReclaimSettingsSnapshot AppConfiguration::memoryReclaimSettingsSnapshot() const
{
    // Aggregate initialization fills MemoryReclaimSettingsSnapshot in the order of its fields, so
    // this list must follow that order.
    return {m_memoryReclaimEnabled,
            m_memoryReclaimAutoEnabled,
            m_memoryReclaimIntervalMinutes,
            m_memoryReclaimThresholdUnit,
            m_memoryReclaimThresholdPercent,
            m_memoryReclaimThresholdGigabytes,
            m_memoryReclaimNotify};
}

bool AppConfiguration::isModuleEnabled(NorvModuleID id) const
{
    // Nothing is cached: each call reads the store, and a missing key gives defaultEnabled(id).
    return m_store.boolValue(kModuleKeyPrefix + toString(id)).value_or(defaultEnabled(id));
}

void AppConfiguration::setModuleEnabled(NorvModuleID id, bool enabled)
{
    // Writes the store only and emits no signal of its own.
    m_store.setBool(kModuleKeyPrefix + toString(id), enabled);
}

DynamicIslandConfiguration &AppConfiguration::island() const
{
    // The provider is called on every access and may return a different object; the watch is then
    // moved to the new one.
    DynamicIslandConfiguration &island = m_islandProvider();
    if (m_observedIsland != &island) {
        // Watching starts with the first use rather than at construction, so building this
        // object does not build the island configuration too.
        auto *self = const_cast<AppConfiguration *>(this);
        m_observedIsland = &island;
        // The current value is recorded first, so the watch emits only when the enabled flag
        // actually moves from here.
        m_observedIslandEnabled = island.appliedSnapshot().dynamicIslandEnabled;
        connect(&island, &DynamicIslandConfiguration::appliedSnapshotChanged, self,
                [self, watched = &island] {
                    const bool enabled = watched->appliedSnapshot().dynamicIslandEnabled;
                    // Connections to a configuration that is no longer watched stay in place but
                    // are ignored here. So are snapshot changes that leave the enabled flag as it
                    // was, such as a new notification duration.
                    if (watched != self->m_observedIsland ||
                        enabled == self->m_observedIslandEnabled)
                        return;
                    self->m_observedIslandEnabled = enabled;
                    emit self->dynamicIslandEnabledChanged();
                });
    }
    return island;
}

// connectNotify runs whenever anything connects to one of this object's signals.
void AppConfiguration::connectNotify(const QMetaMethod &signal)
{
    // A listener may never read the property, yet still expects to hear of changes.
    if (signal == QMetaMethod::fromSignal(&AppConfiguration::dynamicIslandEnabledChanged))
        island();
    // The base implementation is still called for every signal, so Qt's own connect bookkeeping is
    // kept.
    QObject::connectNotify(signal);
}

bool AppConfiguration::dynamicIslandEnabled() const
{
    // Read from the applied snapshot, so this is the value the island is using, not one still
    // waiting to be applied.
    return island().appliedSnapshot().dynamicIslandEnabled;
}

void AppConfiguration::setDynamicIslandEnabled(bool value)
{
    // Emits nothing directly; dynamicIslandEnabledChanged comes from the watch when the applied
    // snapshot's flag changes.
    island().setDynamicIslandEnabled(value);
}

bool AppConfiguration::islandMultiActivityEnabled() const
{
    return island().appliedSnapshot().multiActivityEnabled;
}

qint64 AppConfiguration::islandMaxCompactActivityIcons() const
{
    return island().appliedSnapshot().maxCompactActivityIcons;
}

bool AppConfiguration::islandEventMicrophoneEnabled() const
{
    return island().appliedSnapshot().eventMicrophoneEnabled;
}

bool AppConfiguration::islandEventAudioDeviceEnabled() const
{
    return island().appliedSnapshot().eventAudioDeviceEnabled;
}

bool AppConfiguration::islandEventMediaEnabled() const
{
    return island().appliedSnapshot().eventMediaEnabled;
}

bool AppConfiguration::islandEventNotificationsEnabled() const
{
    return island().appliedSnapshot().eventNotificationsEnabled;
}

double AppConfiguration::islandNotificationDurationSeconds() const
{
    return island().appliedSnapshot().notificationDurationSeconds;
}

void AppConfiguration::setLegacyStoreOpener(LegacyStoreOpener opener)
{
    // When set, migration opens the legacy store through this opener instead of opening the named
    // suite.
    m_legacyStoreOpener = std::move(opener);
}

AppConfiguration::LegacyMigration AppConfiguration::migrateLegacyDefaultsIfNeeded()
{
    // Opening may give null, and then the source is this store itself.
    std::unique_ptr<PreferencesStore> legacy =
        m_legacyStoreOpener ? m_legacyStoreOpener() : PreferencesStore::openSuite(kLegacySuiteName);
    const PreferencesStore &source = legacy ? *legacy : m_store;

    QMap<QString, PreferenceValue> kept = source.allValues();
    // Keys outside the migrated prefixes are dropped before anything is copied.
    kept.removeIf([](const auto &entry) { return !isMigratedKey(entry.key()); });
    // This is checked before the flag, so an empty source returns none even on a first launch.
    if (kept.isEmpty())
        return LegacyMigration::none;
    // Once the flag is set, later launches copy nothing, even if the legacy store has changed.
    if (m_store.boolValue(legacyMigrationFlagKey()).value_or(false))
        return LegacyMigration::none;

    bool copiedAll = true;
    // setObject is evaluated before && copiedAll, so every key is tried even after an earlier one
    // fails.
    for (auto it = kept.cbegin(); it != kept.cend(); ++it)
        copiedAll = m_store.setObject(it.key(), it.value()) && copiedAll;
    // Leaving the flag unset on a failed copy lets the next launch try again.
    if (!copiedAll) {
        qCCritical(settingsLog, "Legacy settings were only partly copied; will retry next launch");
        return LegacyMigration::partlyCopied;
    }
    // The flag is set only after every key was stored.
    m_store.setBool(legacyMigrationFlagKey(), true);
    qCInfo(settingsLog, "Copied %lld legacy settings", static_cast<long long>(kept.size()));
    // Without a legacy store the keys were this store's own: nothing came from elsewhere.
    return legacy ? LegacyMigration::copied : LegacyMigration::none;
}

} // namespace norv
