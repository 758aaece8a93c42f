/*
 * Tests the application configuration over an in-memory preference store. It covers every
 * setting's default, how stored values are read and rejected, how setters write and signal, the
 * one-time copy from a legacy store, and the forwarding of island properties to a lazily made
 * island configuration. A table of Setting records wraps each property's getter, setter and change
 * signal behind QVariant, so one loop covers every setting. The fixture shares one store between
 * the configuration and the island configuration its provider creates. It also counts provider
 * calls, so tests can see when the island is first reached.
 */
#include "core/settings/AppConfiguration.h"
#include "core/settings/DynamicIslandConfiguration.h"
#include "core/settings/PreferencesStore.h"
#include "unit/settings/SettingsTestHelpers.h"

#include <gtest/gtest.h>

#include <QVariant>

#include <algorithm>
#include <functional>
#include <limits>

namespace norv {
namespace {

using test::sameValue;
using test::SignalRecorder;

// One application setting: its key, how to read and write it through the configuration, its
// default, and a non-default stored value with what it reads as. Enumerations are handled as
// their raw strings; an absent display id is an invalid QVariant.
struct Setting
{
    const char *key;
    std::function<QVariant(const AppConfiguration &)> get;
    std::function<void(AppConfiguration &, const QVariant &)> set;
    // Pointer to the change signal, handed to QObject::connect so each setting's emissions can be
    // counted on their own.
    void (AppConfiguration::*changed)();
    QVariant defaultValue;
    // stored is what goes into the store; storedReads is the same value as the getter returns it,
    // such as the raw string for an enum or a qint64 for the display id.
    PreferenceValue stored;
    QVariant storedReads;
};

// The id is widened to qint64 so it compares equal to the table's QVariant(qint64(4242)). None
// becomes an invalid QVariant, matching that setting's default.
QVariant displayIdVariant(std::optional<quint32> id)
{
    return id ? QVariant(qint64(*id)) : QVariant();
}

std::optional<quint32> displayIdFrom(const QVariant &v)
{
    // An invalid QVariant maps back to none; any other value is narrowed to quint32 through
    // toLongLong.
    return v.isValid() ? std::optional<quint32>(quint32(v.toLongLong())) : std::nullopt;
}

using Config = AppConfiguration;
using Signal = void (Config::*)();

// Builds a Setting whose getter and setter go through a QVariant of type T. Integer settings pass
// T as qint64 explicitly, because literals such as 300 would deduce int and clash with the qint64
// getter's type.
template <typename T>
Setting plainSetting(const char *key, T (Config::*get)() const, void (Config::*set)(T),
                     Signal changed, T defaultValue, T stored)
{
    return {key,
            [get](const Config &c) { return QVariant::fromValue((c.*get)()); },
            [set](Config &c, const QVariant &v) { (c.*set)(v.value<T>()); },
            changed,
            QVariant::fromValue(defaultValue),
            PreferenceValue(stored),
            QVariant::fromValue(stored)};
}

// Builds a Setting for an enum property. Reading turns the enum into its raw string with toString,
// writing parses a raw string with the given function, and the default and stored values are those
// raw strings.
template <typename E>
Setting enumSetting(const char *key, E (Config::*get)() const, void (Config::*set)(E),
                    Signal changed, E (*parse)(const QString &), const char *defaultValue,
                    const char *stored)
{
    return {key,
            [get](const Config &c) { return QVariant(toString((c.*get)())); },
            [set, parse](Config &c, const QVariant &v) { (c.*set)(parse(v.toString())); },
            changed,
            QVariant(QString::fromLatin1(defaultValue)),
            PreferenceValue(QString::fromLatin1(stored)),
            QVariant(QString::fromLatin1(stored))};
}

const std::vector<Setting> &settings()
{
    // Built on the first call and shared by every test; the order only sets the order of
    // iteration. The display id and threshold unit entries are written out by hand, because the
    // first holds an optional id and the second a plain string rather than an enum.
    static const std::vector<Setting> all{
        plainSetting("launchAtLogin", &Config::launchAtLogin, &Config::setLaunchAtLogin,
                     &Config::launchAtLoginChanged, false, true),
        plainSetting("runInBackground", &Config::runInBackground, &Config::setRunInBackground,
                     &Config::runInBackgroundChanged, true, false),
        enumSetting("theme", &Config::theme, &Config::setTheme, &Config::themeChanged,
                    appThemeFromString, "dark", "light"),
        enumSetting("closeBehavior", &Config::closeWindowBehavior, &Config::setCloseWindowBehavior,
                    &Config::closeWindowBehaviorChanged, closeWindowBehaviorFromString,
                    "hideToBackground", "quit"),
        plainSetting("monitor.interval", &Config::monitorUpdateInterval,
                     &Config::setMonitorUpdateInterval, &Config::monitorUpdateIntervalChanged, 2.0,
                     7.5),
        plainSetting("menubar.cpu", &Config::trayShowsCPU, &Config::setTrayShowsCPU,
                     &Config::trayShowsCPUChanged, true, false),
        plainSetting("menubar.ram", &Config::trayShowsRAM, &Config::setTrayShowsRAM,
                     &Config::trayShowsRAMChanged, false, true),
        plainSetting("menubar.disk", &Config::trayShowsDisk, &Config::setTrayShowsDisk,
                     &Config::trayShowsDiskChanged, false, true),
        plainSetting("menubar.temp", &Config::trayShowsTemperature,
                     &Config::setTrayShowsTemperature, &Config::trayShowsTemperatureChanged, false,
                     true),
        plainSetting("sidebar.monitor.enabled", &Config::monitorSidebarEnabled,
                     &Config::setMonitorSidebarEnabled, &Config::monitorSidebarEnabledChanged,
                     false, true),
        enumSetting("sidebar.monitor.edge", &Config::monitorSidebarEdge,
                    &Config::setMonitorSidebarEdge, &Config::monitorSidebarEdgeChanged,
                    monitorSidebarEdgeFromString, "right", "left"),
        plainSetting("sidebar.monitor.width", &Config::monitorSidebarWidth,
                     &Config::setMonitorSidebarWidth, &Config::monitorSidebarWidthChanged, 280.0,
                     333.25),
        plainSetting("sidebar.monitor.pinned", &Config::monitorSidebarPinned,
                     &Config::setMonitorSidebarPinned, &Config::monitorSidebarPinnedChanged, true,
                     false),
        enumSetting("sidebar.monitor.displayMode", &Config::monitorSidebarDisplayMode,
                    &Config::setMonitorSidebarDisplayMode,
                    &Config::monitorSidebarDisplayModeChanged, islandDisplayModeFromString,
                    "builtIn", "specific"),
        Setting{
            "sidebar.monitor.displayID",
            [](const Config &c) { return displayIdVariant(c.monitorSidebarDisplayID()); },
            [](Config &c, const QVariant &v) { c.setMonitorSidebarDisplayID(displayIdFrom(v)); },
            &Config::monitorSidebarDisplayIDChanged, QVariant(), PreferenceValue(qint64(4242)),
            QVariant(qint64(4242))},
        plainSetting<qint64>("device.autoUnlockSeconds", &Config::deviceAutoUnlockSeconds,
                             &Config::setDeviceAutoUnlockSeconds,
                             &Config::deviceAutoUnlockSecondsChanged, 300, 45),
        enumSetting("app.language", &Config::language, &Config::setLanguage,
                    &Config::languageChanged, appLanguageFromString, "ru", "en"),
        plainSetting("island.autostart", &Config::dynamicIslandAutostart,
                     &Config::setDynamicIslandAutostart, &Config::dynamicIslandAutostartChanged,
                     false, true),
        plainSetting("memory.reclaim.enabled", &Config::memoryReclaimEnabled,
                     &Config::setMemoryReclaimEnabled, &Config::memoryReclaimEnabledChanged, true,
                     false),
        plainSetting("memory.reclaim.auto", &Config::memoryReclaimAutoEnabled,
                     &Config::setMemoryReclaimAutoEnabled, &Config::memoryReclaimAutoEnabledChanged,
                     false, true),
        plainSetting<qint64>("memory.reclaim.intervalMinutes",
                             &Config::memoryReclaimIntervalMinutes,
                             &Config::setMemoryReclaimIntervalMinutes,
                             &Config::memoryReclaimIntervalMinutesChanged, 15, 60),
        Setting{"memory.reclaim.thresholdUnit",
                [](const Config &c) { return QVariant(c.memoryReclaimThresholdUnit()); },
                [](Config &c, const QVariant &v) { c.setMemoryReclaimThresholdUnit(v.toString()); },
                &Config::memoryReclaimThresholdUnitChanged, QVariant(QStringLiteral("percent")),
                PreferenceValue(QStringLiteral("gigabytes")),
                QVariant(QStringLiteral("gigabytes"))},
        plainSetting("memory.reclaim.thresholdPercent", &Config::memoryReclaimThresholdPercent,
                     &Config::setMemoryReclaimThresholdPercent,
                     &Config::memoryReclaimThresholdPercentChanged, 80.0, 65.0),
        plainSetting("memory.reclaim.thresholdGB", &Config::memoryReclaimThresholdGigabytes,
                     &Config::setMemoryReclaimThresholdGigabytes,
                     &Config::memoryReclaimThresholdGigabytesChanged, 12.0, 24.5),
        plainSetting("memory.reclaim.notify", &Config::memoryReclaimNotify,
                     &Config::setMemoryReclaimNotify, &Config::memoryReclaimNotifyChanged, true,
                     false),
    };
    return all;
}

// A value of a kind the setting never takes: text for numbers and flags, a number for text.
PreferenceValue wrongKindFor(const PreferenceValue &stored)
{
    // Stored strings get an integer, and numbers and flags get the text "1"; the wrong-kind test
    // expects every reader to reject these.
    if (std::holds_alternative<QString>(stored))
        return qint64(1);
    return QStringLiteral("1");
}

class AppConfigurationTest : public ::testing::Test
{
protected:
    // Each test gets its own empty store, shared by every configuration and island configuration
    // made in that test.
    std::unique_ptr<PreferencesStore> store = PreferencesStore::inMemory();
    std::unique_ptr<DynamicIslandConfiguration> island;
    // Counts provider calls, so a test can check that the configuration has not yet asked for the
    // island.
    int islandRequests = 0;

    std::function<DynamicIslandConfiguration &()> islandProvider()
    {
        // The island configuration is made on the first call only and reused afterwards, including
        // by later configurations in the same test.
        return [this]() -> DynamicIslandConfiguration & {
            ++islandRequests;
            if (!island)
                island = std::make_unique<DynamicIslandConfiguration>(*store);
            return *island;
        };
    }

    std::unique_ptr<AppConfiguration> makeConfiguration()
    {
        return std::make_unique<AppConfiguration>(*store, islandProvider());
    }
};

TEST_F(AppConfigurationTest, EmptyStoreYieldsEveryDefaultAndWritesNothing)
{
    // An empty store gives the default of every setting, and the module switches have their own
    // defaults: two on, three off. Construction must not write defaults back, so the store stays
    // empty.
    const auto config = makeConfiguration();
    for (const Setting &s : settings())
        EXPECT_EQ(s.get(*config), s.defaultValue) << s.key;

    EXPECT_TRUE(config->isModuleEnabled(NorvModuleID::smartCleaner));
    EXPECT_TRUE(config->isModuleEnabled(NorvModuleID::systemMonitor));
    EXPECT_FALSE(config->isModuleEnabled(NorvModuleID::deviceControl));
    EXPECT_FALSE(config->isModuleEnabled(NorvModuleID::dynamicIsland));
    EXPECT_FALSE(config->isModuleEnabled(NorvModuleID::diagnostics));
    EXPECT_FALSE(config->dynamicIslandEnabled());
    EXPECT_TRUE(store->allValues().isEmpty());
}

TEST_F(AppConfigurationTest, EachSettingIsReadFromItsKey)
{
    // Values go into the store before the configuration exists, because it reads them when it is
    // built.
    for (const Setting &s : settings())
        store->setObject(QString::fromLatin1(s.key), s.stored);
    const auto config = makeConfiguration();
    for (const Setting &s : settings())
        EXPECT_EQ(s.get(*config), s.storedReads) << s.key;
}

TEST_F(AppConfigurationTest, ValuesOfTheWrongKindYieldDefaults)
{
    for (const Setting &s : settings())
        store->setObject(QString::fromLatin1(s.key), wrongKindFor(s.stored));
    // Replaces the text written for this key with a bool, so a number setting must refuse a flag
    // as well.
    store->setBool(QStringLiteral("monitor.interval"), true); // a bool is not a number
    const auto config = makeConfiguration();
    for (const Setting &s : settings())
        EXPECT_EQ(s.get(*config), s.defaultValue) << s.key;
}

TEST_F(AppConfigurationTest, IntegersAndIntegralDoublesAreTakenAsEachOther)
{
    store->setInteger(QStringLiteral("monitor.interval"), 5);
    store->setDouble(QStringLiteral("device.autoUnlockSeconds"), 120.0);
    // An integral double such as 120.0 is accepted for an integer setting. 7.5 is not, so the
    // interval falls back to its default of 15.
    store->setDouble(QStringLiteral("memory.reclaim.intervalMinutes"), 7.5);
    const auto config = makeConfiguration();
    EXPECT_EQ(config->monitorUpdateInterval(), 5.0);
    EXPECT_EQ(config->deviceAutoUnlockSeconds(), 120);
    EXPECT_EQ(config->memoryReclaimIntervalMinutes(), 15) << "7.5 is not an Int";
}

TEST_F(AppConfigurationTest, EverySetterWritesItsKeyEachTimeAndSignalsOnlyRealChanges)
{
    auto config = makeConfiguration();
    // For each setting, writing the default must signal nothing. Writing the other value must
    // signal once and store it with the kind of the table's stored value.
    for (const Setting &s : settings()) {
        SCOPED_TRACE(s.key);
        const QString key = QString::fromLatin1(s.key);
        int emitted = 0;
        // The lambda holds a reference to this iteration's counter, so the connection is dropped
        // before that counter goes out of scope.
        const auto connection = QObject::connect(config.get(), s.changed, [&] { ++emitted; });

        s.set(*config, s.defaultValue);
        EXPECT_EQ(emitted, 0);
        // The display id's default is none, which is written as an absent key.
        EXPECT_EQ(store->contains(key), s.defaultValue.isValid());

        s.set(*config, s.storedReads);
        EXPECT_EQ(emitted, 1);
        EXPECT_EQ(s.get(*config), s.storedReads);
        const auto written = store->object(key);
        ASSERT_TRUE(written.has_value());
        EXPECT_TRUE(sameValue(*written, s.stored)) << "written with the kind it is read as";
        QObject::disconnect(connection);
    }
    // A new configuration on the same store reads back what the setters wrote.
    const auto reread = makeConfiguration();
    for (const Setting &s : settings())
        EXPECT_EQ(s.get(*reread), s.storedReads) << s.key;
}

TEST_F(AppConfigurationTest, DisplayIdOfNoneRemovesTheKey)
{
    auto config = makeConfiguration();
    config->setMonitorSidebarDisplayID(7u);
    ASSERT_TRUE(store->contains(QStringLiteral("sidebar.monitor.displayID")));
    config->setMonitorSidebarDisplayID(std::nullopt);
    EXPECT_FALSE(store->contains(QStringLiteral("sidebar.monitor.displayID")));
}

TEST_F(AppConfigurationTest, StoredDisplayIdOutsideUnsigned32BitsReadsAsNone)
{
    // 4294967295 is the largest quint32 and reads back, while one more, or -1, reads as none. The
    // double 9.0 is integral and reads as 9, while 9.5 and the text "9" read as none.
    const std::pair<PreferenceValue, std::optional<quint32>> cases[] = {
        {qint64(0), 0u},
        {qint64(4294967295LL), 4294967295u},
        {qint64(4294967296LL), std::nullopt},
        {qint64(-1), std::nullopt},
        {std::numeric_limits<qint64>::max(), std::nullopt},
        {9.0, 9u},
        {9.5, std::nullopt},
        {QStringLiteral("9"), std::nullopt},
    };
    for (const auto &[stored, expected] : cases) {
        store->setObject(QStringLiteral("sidebar.monitor.displayID"), stored);
        // A new configuration per case, because the stored id is read at construction.
        EXPECT_EQ(makeConfiguration()->monitorSidebarDisplayID(), expected);
    }
}

TEST_F(AppConfigurationTest, EnumerationStringsMatchExactly)
{
    struct Case
    {
        const char *key;
        const char *stored;
        const char *reads;
    };
    // Matching is exact and case-sensitive, with no trimming. Any mismatch, such as "Light",
    // "light " or an empty string, reads as the default: dark, ru, hideToBackground, right or
    // builtIn.
    const Case cases[] = {
        {"theme", "system", "system"},
        {"theme", "light", "light"},
        {"theme", "dark", "dark"},
        {"theme", "Light", "dark"},
        {"theme", "SYSTEM", "dark"},
        {"theme", "", "dark"},
        {"theme", "light ", "dark"},
        {"app.language", "en", "en"},
        {"app.language", "EN", "ru"},
        {"app.language", "en_US", "ru"},
        {"app.language", "ru", "ru"},
        {"closeBehavior", "quit", "quit"},
        {"closeBehavior", "Quit", "hideToBackground"},
        {"closeBehavior", "hideToBackground", "hideToBackground"},
        {"sidebar.monitor.edge", "left", "left"},
        {"sidebar.monitor.edge", "LEFT", "right"},
        {"sidebar.monitor.edge", "top", "right"},
        {"sidebar.monitor.displayMode", "mainDisplay", "mainDisplay"},
        {"sidebar.monitor.displayMode", "specific", "specific"},
        {"sidebar.monitor.displayMode", "maindisplay", "builtIn"},
        {"sidebar.monitor.displayMode", "builtin", "builtIn"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = \"" + c.stored + "\"");
        // Each case uses its own store, so a value left by one row cannot satisfy another.
        auto fresh = PreferencesStore::inMemory();
        fresh->setString(QString::fromLatin1(c.key), QString::fromLatin1(c.stored));
        AppConfiguration config(*fresh, islandProvider());
        const auto setting =
            std::find_if(settings().begin(), settings().end(),
                         [&](const Setting &s) { return s.key == std::string(c.key); });
        ASSERT_NE(setting, settings().end());
        EXPECT_EQ(setting->get(config).toString(), QString::fromLatin1(c.reads));
    }
}

TEST_F(AppConfigurationTest, WithoutAChoiceTheLanguageIsTheDesktopsWhileAChoiceStays)
{
    struct Case
    {
        QStringList uiLanguages;
        AppLanguage expected;
    };
    // Only the first desktop language counts. Russian is chosen when that entry is ru or ru-RU,
    // and any other first entry, or an empty list, gives English.
    const Case cases[] = {
        {{"ru-RU", "en-US"}, AppLanguage::ru},
        {{"ru"}, AppLanguage::ru},
        {{"en-GB", "ru-RU"}, AppLanguage::en}, // Russian only second: the first one counts
        {{"de-DE", "ru-RU"}, AppLanguage::en}, // no table for German: English, not the second
        {{"uk-UA"}, AppLanguage::en},
        {{"C"}, AppLanguage::en},
        {{}, AppLanguage::en},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AppConfiguration::firstLanguage(c.uiLanguages), c.expected)
            << c.uiLanguages.join(',').toStdString();

    // The fourth argument is the language used while the store has no app.language. It is not
    // written, and a stored choice overrides it.
    AppConfiguration fresh(*store, islandProvider(), nullptr, AppLanguage::en);
    EXPECT_EQ(fresh.language(), AppLanguage::en);
    EXPECT_FALSE(store->stringValue(QStringLiteral("app.language")).has_value())
        << "the desktop's language is not written down: it keeps following the desktop";
    store->setString(QStringLiteral("app.language"), QStringLiteral("ru"));
    AppConfiguration chosen(*store, islandProvider(), nullptr, AppLanguage::en);
    EXPECT_EQ(chosen.language(), AppLanguage::ru);
}

TEST_F(AppConfigurationTest, ModuleSwitchesAreReadOnEveryCallAndWrongKindsGiveTheDefault)
{
    const auto config = makeConfiguration();
    // Module switches are stored as bools under module.enabled. plus the module name, and are
    // re-read from the store on each call, unlike the other settings.
    config->setModuleEnabled(NorvModuleID::deviceControl, true);
    EXPECT_EQ(store->boolValue(QStringLiteral("module.enabled.deviceControl")), true);
    EXPECT_TRUE(config->isModuleEnabled(NorvModuleID::deviceControl));

    store->setBool(QStringLiteral("module.enabled.smartCleaner"), false);
    EXPECT_FALSE(config->isModuleEnabled(NorvModuleID::smartCleaner)) << "not cached";

    // A string or an integer under a switch is ignored: systemMonitor keeps its true default and
    // diagnostics its false one, though the stored values look like the opposite.
    store->setString(QStringLiteral("module.enabled.systemMonitor"), QStringLiteral("false"));
    store->setInteger(QStringLiteral("module.enabled.diagnostics"), 1);
    EXPECT_TRUE(config->isModuleEnabled(NorvModuleID::systemMonitor));
    EXPECT_FALSE(config->isModuleEnabled(NorvModuleID::diagnostics));
}

TEST_F(AppConfigurationTest, MemoryReclaimSnapshotFollowsTheSettings)
{
    auto config = makeConfiguration();
    config->setMemoryReclaimEnabled(false);
    config->setMemoryReclaimAutoEnabled(true);
    config->setMemoryReclaimIntervalMinutes(30);
    config->setMemoryReclaimThresholdUnit(QStringLiteral("gigabytes"));
    config->setMemoryReclaimThresholdPercent(70);
    config->setMemoryReclaimThresholdGigabytes(6);
    config->setMemoryReclaimNotify(false);
    // The snapshot's field order is enabled, auto, interval, unit, percent, gigabytes, notify. 70
    // and 6 were passed as integers and compare as doubles.
    const MemoryReclaimSettingsSnapshot expected{false, true, 30,   QStringLiteral("gigabytes"),
                                                 70.0,  6.0,  false};
    EXPECT_EQ(config->memoryReclaimSettingsSnapshot(), expected);
}

TEST(MemoryReclaimSettingsTest, ConversionRaisesTheIntervalAndMatchesTheUnitExactly)
{
    struct Case
    {
        qint64 interval;
        const char *unit;
        qint64 expectedInterval;
        MemoryThresholdUnit expectedUnit;
    };
    // Intervals below 1 are raised to 1, so 0 and -5 both give 1, and larger ones pass unchanged.
    // Only the exact text gigabytes selects gigabytes; anything else, even Gigabytes, GB or empty,
    // selects percent.
    const Case cases[] = {
        {0, "gigabytes", 1, MemoryThresholdUnit::gigabytes},
        {-5, "percent", 1, MemoryThresholdUnit::percent},
        {1, "Gigabytes", 1, MemoryThresholdUnit::percent},
        {15, "GB", 15, MemoryThresholdUnit::percent},
        {180, "", 180, MemoryThresholdUnit::percent},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.unit);
        // The other fields carry distinct values, so the checks below show they are copied through
        // unchanged.
        const MemoryReclaimSettingsSnapshot snapshot{
            true, false, c.interval, QString::fromLatin1(c.unit), 55.0, 8.0, true};
        const MemoryReclaimSettings converted = snapshot.toReclaimSettings();
        EXPECT_EQ(converted.intervalMinutes, c.expectedInterval);
        EXPECT_EQ(converted.thresholdUnit, c.expectedUnit);
        EXPECT_TRUE(converted.reclaimEnabled);
        EXPECT_FALSE(converted.autoReclaimEnabled);
        EXPECT_EQ(converted.thresholdPercent, 55.0);
        EXPECT_EQ(converted.thresholdGigabytes, 8.0);
        EXPECT_TRUE(converted.notifyOnReclaim);
    }
}

// Migration of the legacy store.

class AppConfigurationMigrationTest : public AppConfigurationTest
{
protected:
    std::unique_ptr<PreferencesStore> legacy = PreferencesStore::inMemory();
    // When false, the opener returns null, as if the legacy store could not be opened.
    bool legacyAvailable = true;

    std::unique_ptr<AppConfiguration> makeMigratingConfiguration()
    {
        auto config = makeConfiguration();
        // The opener is installed after construction and used by migrateLegacyDefaultsIfNeeded;
        // each call hands over a fresh copy of legacy.
        config->setLegacyStoreOpener([this]() -> std::unique_ptr<PreferencesStore> {
            if (!legacyAvailable)
                return nullptr;
            // Hand over a copy, so the test keeps the original for the next launch.
            auto copy = PreferencesStore::inMemory();
            const auto all = legacy->allValues();
            for (auto it = all.cbegin(); it != all.cend(); ++it)
                copy->setObject(it.key(), it.value());
            return copy;
        });
        return config;
    }

    const QString flag = AppConfiguration::legacyMigrationFlagKey();
};

TEST_F(AppConfigurationMigrationTest, CopiesOnlyTheMigratedFamiliesAndOnlyOnce)
{
    EXPECT_EQ(flag, QStringLiteral("org.norv.defaultsMigratedFromNorv"));
    // The legacy store mixes keys that are copied with keys that are not, and the standard store
    // already holds two of the same keys.
    legacy->setBool(QStringLiteral("menubar.cpu"), false);
    legacy->setString(QStringLiteral("theme"), QStringLiteral("light"));
    legacy->setDouble(QStringLiteral("island.compactHeight"), 40.0);
    legacy->setString(QStringLiteral("app.language"), QStringLiteral("en"));
    legacy->setBool(QStringLiteral("module.enabled.diagnostics"), true);
    legacy->setDouble(QStringLiteral("monitor.interval"), 5.0);
    legacy->setInteger(QStringLiteral("memory.reclaim.intervalMinutes"), 60);
    store->setBool(QStringLiteral("menubar.cpu"), true);
    store->setString(QStringLiteral("theme"), QStringLiteral("system"));

    using Migration = AppConfiguration::LegacyMigration;
    auto config = makeMigratingConfiguration();
    EXPECT_EQ(config->migrateLegacyDefaultsIfNeeded(), Migration::copied);

    // menubar.cpu takes the legacy false over the store's true, while theme keeps the store's
    // system because theme is not copied. monitor.interval and memory.reclaim.intervalMinutes are
    // left behind, and the flag is added.
    const QMap<QString, PreferenceValue> expected{
        {QStringLiteral("menubar.cpu"), false},
        {QStringLiteral("theme"), QStringLiteral("system")},
        {QStringLiteral("island.compactHeight"), 40.0},
        {QStringLiteral("app.language"), QStringLiteral("en")},
        {QStringLiteral("module.enabled.diagnostics"), true},
        {flag, true},
    };
    EXPECT_EQ(store->allValues(), expected);
    // The running configuration read menubar.cpu at construction, before the migration overwrote
    // it.
    EXPECT_TRUE(config->trayShowsCPU()) << "copied values show from the next launch";
    EXPECT_FALSE(makeConfiguration()->trayShowsCPU());

    // The next launch finds the flag and copies nothing again.
    legacy->setBool(QStringLiteral("menubar.cpu"), true);
    EXPECT_EQ(makeMigratingConfiguration()->migrateLegacyDefaultsIfNeeded(), Migration::none);
    EXPECT_EQ(store->allValues(), expected);
}

TEST_F(AppConfigurationMigrationTest, LegacyStoreWithoutMigratableKeysLeavesTheFlagUnwritten)
{
    legacy->setString(QStringLiteral("theme"), QStringLiteral("light"));
    legacy->setBool(QStringLiteral("runInBackground"), false);
    legacy->setString(QStringLiteral("islands"), QStringLiteral("not an island. key"));
    // None of these keys is copied: theme and runInBackground are outside the copied families, and
    // islands is not an island. key. So neither values nor the flag are written.
    makeMigratingConfiguration()->migrateLegacyDefaultsIfNeeded();
    EXPECT_TRUE(store->allValues().isEmpty());
}

TEST_F(AppConfigurationMigrationTest, UnopenableLegacyStoreIsReplacedByTheStandardStore)
{
    legacyAvailable = false;
    makeMigratingConfiguration()->migrateLegacyDefaultsIfNeeded();
    EXPECT_TRUE(store->allValues().isEmpty()) << "nothing to copy, no flag";

    // Once the store holds its own keys, a run without a legacy store writes the flag, keeps those
    // keys and still reports none.
    store->setBool(QStringLiteral("menubar.ram"), true);
    EXPECT_EQ(makeMigratingConfiguration()->migrateLegacyDefaultsIfNeeded(),
              AppConfiguration::LegacyMigration::none)
        << "this store's own keys are not an import to report";
    EXPECT_EQ(store->boolValue(QStringLiteral("menubar.ram")), true);
    EXPECT_EQ(store->boolValue(flag), true);
}

// Forwarding onto the island configuration.

TEST_F(AppConfigurationTest, IslandConfigurationIsReachedOnlyWhenFirstNeeded)
{
    // Setting a plain property, taking the memory snapshot and connecting to a non-island signal
    // must all leave the provider uncalled. Reading an island property is what creates the island
    // configuration.
    auto config = makeConfiguration();
    config->setTheme(AppTheme::light);
    (void)config->memoryReclaimSettingsSnapshot();
    QObject::connect(config.get(), &AppConfiguration::themeChanged, [] {});
    EXPECT_EQ(islandRequests, 0);
    EXPECT_FALSE(island);

    (void)config->islandEventMediaEnabled();
    EXPECT_TRUE(island);
}

TEST_F(AppConfigurationTest, DynamicIslandEnabledShowsAWriteOnlyOnceTheDraftIsApplied)
{
    auto config = makeConfiguration();
    int emitted = 0;
    // Connecting to this forwarded signal makes the provider create the island configuration,
    // which is why island can be dereferenced on the next line.
    QObject::connect(config.get(), &AppConfiguration::dynamicIslandEnabledChanged,
                     [&] { ++emitted; });
    // With live apply off, the island's setters change only its draft, and the forwarding getter
    // reads the applied values.
    island->setLiveApplyEnabled(false);

    config->setDynamicIslandEnabled(true);
    EXPECT_FALSE(config->dynamicIslandEnabled());
    EXPECT_TRUE(island->draftSnapshot().dynamicIslandEnabled);
    EXPECT_TRUE(island->pendingChanges());
    EXPECT_EQ(emitted, 0);

    // Applying the draft writes island.enabled to the shared store and emits the forwarded signal
    // once.
    island->applyPendingChanges();
    EXPECT_TRUE(config->dynamicIslandEnabled());
    EXPECT_EQ(emitted, 1);
    EXPECT_EQ(store->boolValue(QStringLiteral("island.enabled")), true);

    island->setLiveApplyEnabled(true);
    config->setDynamicIslandEnabled(false);
    EXPECT_FALSE(config->dynamicIslandEnabled()) << "live apply shows the write at once";
    EXPECT_EQ(emitted, 2);
}

TEST_F(AppConfigurationTest, ListenerHearsIslandChangesWithoutEverReadingTheProperty)
{
    auto config = makeConfiguration();
    int emitted = 0;
    QObject::connect(config.get(), &AppConfiguration::dynamicIslandEnabledChanged,
                     [&] { ++emitted; });
    ASSERT_TRUE(island) << "connecting is a use";

    island->setIslandCompactHeight(50);
    EXPECT_EQ(emitted, 0) << "another field changed";
    island->setDynamicIslandEnabled(true);
    EXPECT_EQ(emitted, 1);
    island->setDynamicIslandEnabled(true);
    EXPECT_EQ(emitted, 1) << "no change";
}

TEST_F(AppConfigurationTest, IslandForwardingPropertiesReadTheAppliedSnapshot)
{
    auto config = makeConfiguration();
    (void)config->dynamicIslandEnabled();
    island->setLiveApplyEnabled(false);
    island->setIslandMultiActivityEnabled(false);
    island->setIslandMaxCompactActivityIcons(7);
    island->setIslandEventMicrophoneEnabled(false);
    island->setIslandEventAudioDeviceEnabled(false);
    island->setIslandEventMediaEnabled(false);
    island->setIslandEventNotificationsEnabled(true);
    island->setIslandNotificationDurationSeconds(9.5);

    auto forwarded = [&] {
        return QVariantList{
            config->islandMultiActivityEnabled(),       config->islandMaxCompactActivityIcons(),
            config->islandEventMicrophoneEnabled(),     config->islandEventAudioDeviceEnabled(),
            config->islandEventMediaEnabled(),          config->islandEventNotificationsEnabled(),
            config->islandNotificationDurationSeconds()};
    };
    // Before applying, the getters still show the applied defaults: multi-activity on, 3 icons,
    // the three event switches on, notifications off and 4.0 seconds.
    EXPECT_EQ(forwarded(), (QVariantList{true, qint64(3), true, true, true, false, 4.0}));
    island->applyPendingChanges();
    EXPECT_EQ(forwarded(), (QVariantList{false, qint64(7), false, false, false, true, 9.5}));
}

} // namespace
} // namespace norv
