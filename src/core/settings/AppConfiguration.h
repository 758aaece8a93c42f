#pragma once

#include "core/settings/MemoryReclaimSettingsSnapshot.h"
#include "core/settings/SettingsEnums.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace norv {

class DynamicIslandConfiguration;
class PreferencesStore;

/**
 * Every application-wide setting that is not island geometry or behaviour.
 *
 * All values are read from the store once, at construction (an absent key, or a value of
 * another kind, gives the default; an unknown enumeration string its fallback case), and kept
 * in memory. Each setter writes its key every time, changed or not, and emits its change signal
 * only when the value really changed. Values are never clamped or validated here.
 *
 * The island forwarding properties read the applied snapshot of the island configuration,
 * which is reached only when first needed. Main thread only.
 */
class AppConfiguration : public QObject
{
    Q_OBJECT
    Q_PROPERTY(
        bool launchAtLogin READ launchAtLogin WRITE setLaunchAtLogin NOTIFY launchAtLoginChanged)
    Q_PROPERTY(bool runInBackground READ runInBackground WRITE setRunInBackground NOTIFY
                   runInBackgroundChanged)
    Q_PROPERTY(double monitorUpdateInterval READ monitorUpdateInterval WRITE
                   setMonitorUpdateInterval NOTIFY monitorUpdateIntervalChanged)
    Q_PROPERTY(bool trayShowsCPU READ trayShowsCPU WRITE setTrayShowsCPU NOTIFY trayShowsCPUChanged)
    Q_PROPERTY(bool trayShowsRAM READ trayShowsRAM WRITE setTrayShowsRAM NOTIFY trayShowsRAMChanged)
    Q_PROPERTY(
        bool trayShowsDisk READ trayShowsDisk WRITE setTrayShowsDisk NOTIFY trayShowsDiskChanged)
    Q_PROPERTY(bool trayShowsTemperature READ trayShowsTemperature WRITE setTrayShowsTemperature
                   NOTIFY trayShowsTemperatureChanged)
    Q_PROPERTY(bool monitorSidebarEnabled READ monitorSidebarEnabled WRITE setMonitorSidebarEnabled
                   NOTIFY monitorSidebarEnabledChanged)
    Q_PROPERTY(double monitorSidebarWidth READ monitorSidebarWidth WRITE setMonitorSidebarWidth
                   NOTIFY monitorSidebarWidthChanged)
    Q_PROPERTY(bool monitorSidebarPinned READ monitorSidebarPinned WRITE setMonitorSidebarPinned
                   NOTIFY monitorSidebarPinnedChanged)
    Q_PROPERTY(qint64 deviceAutoUnlockSeconds READ deviceAutoUnlockSeconds WRITE
                   setDeviceAutoUnlockSeconds NOTIFY deviceAutoUnlockSecondsChanged)
    Q_PROPERTY(bool dynamicIslandAutostart READ dynamicIslandAutostart WRITE
                   setDynamicIslandAutostart NOTIFY dynamicIslandAutostartChanged)
    Q_PROPERTY(bool memoryReclaimEnabled READ memoryReclaimEnabled WRITE setMemoryReclaimEnabled
                   NOTIFY memoryReclaimEnabledChanged)
    Q_PROPERTY(bool memoryReclaimAutoEnabled READ memoryReclaimAutoEnabled WRITE
                   setMemoryReclaimAutoEnabled NOTIFY memoryReclaimAutoEnabledChanged)
    Q_PROPERTY(qint64 memoryReclaimIntervalMinutes READ memoryReclaimIntervalMinutes WRITE
                   setMemoryReclaimIntervalMinutes NOTIFY memoryReclaimIntervalMinutesChanged)
    Q_PROPERTY(QString memoryReclaimThresholdUnit READ memoryReclaimThresholdUnit WRITE
                   setMemoryReclaimThresholdUnit NOTIFY memoryReclaimThresholdUnitChanged)
    Q_PROPERTY(double memoryReclaimThresholdPercent READ memoryReclaimThresholdPercent WRITE
                   setMemoryReclaimThresholdPercent NOTIFY memoryReclaimThresholdPercentChanged)
    Q_PROPERTY(double memoryReclaimThresholdGigabytes READ memoryReclaimThresholdGigabytes WRITE
                   setMemoryReclaimThresholdGigabytes NOTIFY memoryReclaimThresholdGigabytesChanged)
    Q_PROPERTY(bool memoryReclaimNotify READ memoryReclaimNotify WRITE setMemoryReclaimNotify NOTIFY
                   memoryReclaimNotifyChanged)
    Q_PROPERTY(bool dynamicIslandEnabled READ dynamicIslandEnabled WRITE setDynamicIslandEnabled
                   NOTIFY dynamicIslandEnabledChanged)

public:
    /** The language of a new configuration. */
    static constexpr AppLanguage defaultLanguage = AppLanguage::ru;

    /** Opens the store to read legacy settings from; nullptr when there is none. */
    using LegacyStoreOpener = std::function<std::unique_ptr<PreferencesStore>()>;

    /** Reads every setting from store. island is called when the island configuration is
     *  first needed and must return the same object for as long as this one lives.
     *  newLanguage is the language while the user has chosen none (see firstLanguage). */
    AppConfiguration(PreferencesStore &store, std::function<DynamicIslandConfiguration &()> island,
                     QObject *parent = nullptr, AppLanguage newLanguage = defaultLanguage);

    /**
     * The language of a user who has not chosen one: Russian when the desktop's most preferred
     * UI language is Russian (uiLanguages as QLocale::uiLanguages gives them, most preferred
     * first), English otherwise.
     */
    static AppLanguage firstLanguage(const QStringList &uiLanguages);
    ~AppConfiguration() override;

    /** "org.norv.defaultsMigratedFromNorv": true once legacy settings were copied. */
    static QString legacyMigrationFlagKey();

    bool launchAtLogin() const { return m_launchAtLogin; }
    void setLaunchAtLogin(bool value);
    bool runInBackground() const { return m_runInBackground; }
    void setRunInBackground(bool value);
    AppTheme theme() const { return m_theme; }
    void setTheme(AppTheme value);
    CloseWindowBehavior closeWindowBehavior() const { return m_closeWindowBehavior; }
    void setCloseWindowBehavior(CloseWindowBehavior value);
    /** Seconds between monitor samples. */
    double monitorUpdateInterval() const { return m_monitorUpdateInterval; }
    void setMonitorUpdateInterval(double value);
    bool trayShowsCPU() const { return m_trayShowsCPU; }
    void setTrayShowsCPU(bool value);
    bool trayShowsRAM() const { return m_trayShowsRAM; }
    void setTrayShowsRAM(bool value);
    bool trayShowsDisk() const { return m_trayShowsDisk; }
    void setTrayShowsDisk(bool value);
    bool trayShowsTemperature() const { return m_trayShowsTemperature; }
    void setTrayShowsTemperature(bool value);
    bool monitorSidebarEnabled() const { return m_monitorSidebarEnabled; }
    void setMonitorSidebarEnabled(bool value);
    MonitorSidebarEdge monitorSidebarEdge() const { return m_monitorSidebarEdge; }
    void setMonitorSidebarEdge(MonitorSidebarEdge value);
    /** Points. */
    double monitorSidebarWidth() const { return m_monitorSidebarWidth; }
    void setMonitorSidebarWidth(double value);
    bool monitorSidebarPinned() const { return m_monitorSidebarPinned; }
    void setMonitorSidebarPinned(bool value);
    IslandDisplayMode monitorSidebarDisplayMode() const { return m_monitorSidebarDisplayMode; }
    void setMonitorSidebarDisplayMode(IslandDisplayMode value);
    /** A stored integer outside the unsigned 32-bit range reads as none. Setting none removes
     *  the key. */
    std::optional<quint32> monitorSidebarDisplayID() const { return m_monitorSidebarDisplayID; }
    void setMonitorSidebarDisplayID(std::optional<quint32> value);
    /** Seconds. */
    qint64 deviceAutoUnlockSeconds() const { return m_deviceAutoUnlockSeconds; }
    void setDeviceAutoUnlockSeconds(qint64 value);
    /** The input devices a lock takes ("device.lockDevices"), by id; empty (the default):
     *  the built-in keyboard or touchpad only. */
    QStringList deviceLockDeviceIds() const { return m_deviceLockDeviceIds; }
    void setDeviceLockDeviceIds(const QStringList &value);
    AppLanguage language() const { return m_language; }
    void setLanguage(AppLanguage value);
    bool dynamicIslandAutostart() const { return m_dynamicIslandAutostart; }
    void setDynamicIslandAutostart(bool value);
    bool memoryReclaimEnabled() const { return m_memoryReclaimEnabled; }
    void setMemoryReclaimEnabled(bool value);
    bool memoryReclaimAutoEnabled() const { return m_memoryReclaimAutoEnabled; }
    void setMemoryReclaimAutoEnabled(bool value);
    /** Minutes. */
    qint64 memoryReclaimIntervalMinutes() const { return m_memoryReclaimIntervalMinutes; }
    void setMemoryReclaimIntervalMinutes(qint64 value);
    /** Stored as given; MemoryReclaimSettingsSnapshot::toReclaimSettings() interprets it. */
    QString memoryReclaimThresholdUnit() const { return m_memoryReclaimThresholdUnit; }
    void setMemoryReclaimThresholdUnit(const QString &value);
    /** Percent of physical memory. */
    double memoryReclaimThresholdPercent() const { return m_memoryReclaimThresholdPercent; }
    void setMemoryReclaimThresholdPercent(double value);
    double memoryReclaimThresholdGigabytes() const { return m_memoryReclaimThresholdGigabytes; }
    void setMemoryReclaimThresholdGigabytes(double value);
    bool memoryReclaimNotify() const { return m_memoryReclaimNotify; }
    void setMemoryReclaimNotify(bool value);

    /** The seven memory reclaim settings, built on each call. */
    MemoryReclaimSettingsSnapshot memoryReclaimSettingsSnapshot() const;

    /** The stored switch under "module.enabled.<id>", read on every call; the module's
     *  default when the key is absent or not a bool. Not observable. */
    bool isModuleEnabled(NorvModuleID id) const;
    /** Writes the switch and does nothing else. */
    void setModuleEnabled(NorvModuleID id, bool enabled);

    /** The island's applied enabled flag. The setter changes the island's draft, so the new
     *  value shows here only once the draft is applied (at once with live apply on). */
    bool dynamicIslandEnabled() const;
    void setDynamicIslandEnabled(bool value);
    // Read-only views of the island's applied snapshot.
    bool islandMultiActivityEnabled() const;
    qint64 islandMaxCompactActivityIcons() const;
    bool islandEventMicrophoneEnabled() const;
    bool islandEventAudioDeviceEnabled() const;
    bool islandEventMediaEnabled() const;
    bool islandEventNotificationsEnabled() const;
    /** Seconds. */
    double islandNotificationDurationSeconds() const;

    /** Replaces the way the legacy store is opened (tests). By default the suite "Norv". */
    void setLegacyStoreOpener(LegacyStoreOpener opener);
    /**
     * Copies the legacy store's "island.", "app.", "menubar." and "module.enabled." keys into
     * this configuration's store, once: nothing happens when the legacy store (or, when it
     * cannot be opened, this store in its place) has no such key, or when the flag
     * legacyMigrationFlagKey() is already set. The flag is written only after every key was
     * copied. Copied values show in this object at the next launch.
     */
    /** What the import did: nothing to import, every legacy key copied, or some copies failed
     *  (the flag stays unset and the next launch tries again). */
    enum class LegacyMigration { none, copied, partlyCopied };
    LegacyMigration migrateLegacyDefaultsIfNeeded();

signals:
    void launchAtLoginChanged();
    void runInBackgroundChanged();
    void themeChanged();
    void closeWindowBehaviorChanged();
    void monitorUpdateIntervalChanged();
    void trayShowsCPUChanged();
    void trayShowsRAMChanged();
    void trayShowsDiskChanged();
    void trayShowsTemperatureChanged();
    void monitorSidebarEnabledChanged();
    void monitorSidebarEdgeChanged();
    void monitorSidebarWidthChanged();
    void monitorSidebarPinnedChanged();
    void monitorSidebarDisplayModeChanged();
    void monitorSidebarDisplayIDChanged();
    void deviceAutoUnlockSecondsChanged();
    void deviceLockDeviceIdsChanged();
    void languageChanged();
    void dynamicIslandAutostartChanged();
    void memoryReclaimEnabledChanged();
    void memoryReclaimAutoEnabledChanged();
    void memoryReclaimIntervalMinutesChanged();
    void memoryReclaimThresholdUnitChanged();
    void memoryReclaimThresholdPercentChanged();
    void memoryReclaimThresholdGigabytesChanged();
    void memoryReclaimNotifyChanged();
    /** The island's applied enabled flag changed. */
    void dynamicIslandEnabledChanged();

protected:
    void connectNotify(const QMetaMethod &signal) override;

private:
    template <typename T>
    void update(T &member, const T &value, const QString &key, void (AppConfiguration::*changed)());
    DynamicIslandConfiguration &island() const;

    PreferencesStore &m_store;
    std::function<DynamicIslandConfiguration &()> m_islandProvider;
    LegacyStoreOpener m_legacyStoreOpener;
    // The island whose applied snapshot is being watched, and its last seen enabled flag.
    mutable QPointer<DynamicIslandConfiguration> m_observedIsland;
    mutable bool m_observedIslandEnabled = false;

    bool m_launchAtLogin = false;
    bool m_runInBackground = true;
    AppTheme m_theme = AppTheme::dark;
    CloseWindowBehavior m_closeWindowBehavior = CloseWindowBehavior::hideToBackground;
    double m_monitorUpdateInterval = 2.0;
    bool m_trayShowsCPU = true;
    bool m_trayShowsRAM = false;
    bool m_trayShowsDisk = false;
    bool m_trayShowsTemperature = false;
    bool m_monitorSidebarEnabled = false;
    MonitorSidebarEdge m_monitorSidebarEdge = MonitorSidebarEdge::right;
    double m_monitorSidebarWidth = 280.0;
    bool m_monitorSidebarPinned = true;
    IslandDisplayMode m_monitorSidebarDisplayMode = IslandDisplayMode::builtIn;
    std::optional<quint32> m_monitorSidebarDisplayID;
    qint64 m_deviceAutoUnlockSeconds = 300;
    QStringList m_deviceLockDeviceIds;
    AppLanguage m_language = defaultLanguage;
    bool m_dynamicIslandAutostart = false;
    bool m_memoryReclaimEnabled = true;
    bool m_memoryReclaimAutoEnabled = false;
    qint64 m_memoryReclaimIntervalMinutes = 15;
    QString m_memoryReclaimThresholdUnit = QStringLiteral("percent");
    double m_memoryReclaimThresholdPercent = 80.0;
    double m_memoryReclaimThresholdGigabytes = 12.0;
    bool m_memoryReclaimNotify = true;
};

} // namespace norv
