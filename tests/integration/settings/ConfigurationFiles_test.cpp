/*
 * Checks AppConfiguration and DynamicIslandConfiguration over a real PreferencesStore file:
 * carrying values over from the legacy Norv suite, and starting from defaults when the store file
 * is damaged. The fixture points NORV_CONFIG_HOME at a temporary folder for each test, so suite
 * paths resolve there, and puts the variable back afterwards.
 */
#include "core/settings/AppConfiguration.h"
#include "core/settings/DynamicIslandConfiguration.h"
#include "core/settings/PreferencesStore.h"
#include "integration/settings/SettingsTestFiles.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace norv {
namespace {

class ConfigurationFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        m_savedHome = qgetenv("NORV_CONFIG_HOME");
        // Records whether the variable was set at all, so TearDown can unset it instead of leaving
        // it set to an empty value.
        m_hadHome = qEnvironmentVariableIsSet("NORV_CONFIG_HOME");
        qputenv("NORV_CONFIG_HOME", QFile::encodeName(dir.path()));
    }
    void TearDown() override
    {
        if (m_hadHome)
            qputenv("NORV_CONFIG_HOME", m_savedHome);
        else
            qunsetenv("NORV_CONFIG_HOME");
    }

    QString storePath() const { return dir.filePath(QStringLiteral("norv/preferences.sqlite3")); }

    QTemporaryDir dir;

private:
    QByteArray m_savedHome;
    bool m_hadHome = false;
};

// The default opener reads the "Norv" suite beside the standard store.
TEST_F(ConfigurationFileTest, MigrationReadsTheNorvSuiteFile)
{
    {
        // The legacy suite is written and closed in its own scope before the new store is opened.
        PreferencesStore legacy(PreferencesStore::suiteFilePath(QStringLiteral("Norv")));
        legacy.setBool(QStringLiteral("menubar.temp"), true);
        legacy.setDouble(QStringLiteral("monitor.interval"), 4.0);
    }
    PreferencesStore store(storePath());
    DynamicIslandConfiguration island(store);
    AppConfiguration config(store, [&]() -> DynamicIslandConfiguration & { return island; });
    config.migrateLegacyDefaultsIfNeeded();

    EXPECT_EQ(store.boolValue(QStringLiteral("menubar.temp")), true);
    // The double under monitor.interval is expected not to be carried over, while the bool is.
    EXPECT_FALSE(store.contains(QStringLiteral("monitor.interval")));
    EXPECT_EQ(store.boolValue(AppConfiguration::legacyMigrationFlagKey()), true);
}

TEST_F(ConfigurationFileTest, DamagedStoreGivesDefaultsAndKeepsNewSettings)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(storePath()).path()));
    // Fills the store path with 4096 bytes that form no valid database.
    ASSERT_TRUE(test::writeAll(storePath(), QByteArray(4096, '\x7f')));
    test::SettingsLogCapture log;
    {
        PreferencesStore store(storePath());
        DynamicIslandConfiguration island(store);
        AppConfiguration config(store, [&]() -> DynamicIslandConfiguration & { return island; });
        // The damaged file yields defaults: dark theme, a 2.0 interval and a default island
        // snapshot.
        EXPECT_EQ(config.theme(), AppTheme::dark);
        EXPECT_EQ(config.monitorUpdateInterval(), 2.0);
        EXPECT_EQ(island.appliedSnapshot(), DynamicIslandSettingsSnapshot());

        config.setTheme(AppTheme::light);
        island.setIslandCompactHeight(40);
    }
    // Exactly one critical is logged for the damage.
    EXPECT_EQ(log.criticals().size(), 1);

    // The reopened store holds the settings written after the damage, so those writes reached a
    // new file.
    PreferencesStore reopened(storePath());
    DynamicIslandConfiguration island(reopened);
    AppConfiguration config(reopened, [&]() -> DynamicIslandConfiguration & { return island; });
    EXPECT_EQ(config.theme(), AppTheme::light);
    EXPECT_EQ(island.appliedSnapshot().compactHeight, 40);
}

} // namespace
} // namespace norv
