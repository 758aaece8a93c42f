/*
 * Tests for MemoryReclaimCoordinator, which turns a memory reclaim result into a notification and
 * links MemoryReclaimService to the app configuration. A Rig holds an in-memory preferences store,
 * the configurations built on it and a finish handler that records each posted title and body. The
 * tests set the language or the notify switch, call the handler and compare the captured texts
 * with L10n strings and ByteCountFormat output. The last test shows that, once wired, the service
 * sees configuration changes through its settings.
 */
#include "core/base/ByteCountFormat.h"
#include "core/common/L10n.h"
#include "core/island/data/notifications/IslandNotificationFeed.h"
#include "core/monitor/MemoryReclaimService.h"
#include "core/settings/AppConfiguration.h"
#include "core/settings/DynamicIslandConfiguration.h"
#include "core/settings/PreferencesStore.h"
#include "core/settings/SettingsEnums.h"
#include "platform/linux/monitor/MemoryReclaimCoordinator.h"
#include "unit/monitor/MonitorFakes.h"

#include <gtest/gtest.h>

using namespace norv;

namespace {

struct Posted
{
    QString title, body;
};

// Member order matters because the island configuration is built on the store and the app
// configuration on both. The lambdas capture this, so a Rig must stay where it was built.
struct Rig
{
    std::unique_ptr<PreferencesStore> store = PreferencesStore::inMemory();
    DynamicIslandConfiguration island{*store};
    AppConfiguration config{*store, [this]() -> DynamicIslandConfiguration & { return island; }};
    QList<Posted> posted;
    std::function<void(const MemoryReclaimResult &)> handler =
        MemoryReclaimCoordinator::finishHandler(config, [this](const QString &t, const QString &b) {
            posted.append({t, b});
        });
};

} // namespace

TEST(MemoryReclaimCoordinator, NotifiesInTheAppLanguageWhenAsked)
{
    MemoryReclaimResult result;
    result.reclaimedBytes = 0; // a reclaim that freed nothing is still announced
    const struct
    {
        AppLanguage language;
        const char *locale;
    } cases[] = {{AppLanguage::en, "en_US"}, {AppLanguage::ru, "ru_RU"}};
    for (const auto &c : cases) {
        Rig rig;
        rig.config.setLanguage(c.language);
        rig.handler(result);
        ASSERT_EQ(rig.posted.size(), 1);
        // The expected title is looked up under the same key in the language's locale, so the
        // check does not depend on the wording.
        const QLocale locale{QLatin1String(c.locale)};
        EXPECT_EQ(rig.posted[0].title,
                  L10n::tr(QStringLiteral("memory.reclaim.notify.title"), locale));
        EXPECT_TRUE(rig.posted[0].body.contains(ByteCountFormat::string(0, locale)))
            << qPrintable(rig.posted[0].body);
        // No unfilled "%@" placeholder may remain in the body.
        EXPECT_FALSE(rig.posted[0].body.contains(QLatin1String("%@")));
    }

    Rig quiet;
    // With notification switched off, the handler posts nothing, even for the same result.
    quiet.config.setMemoryReclaimNotify(false);
    quiet.handler(result);
    EXPECT_TRUE(quiet.posted.isEmpty());
}

TEST(MemoryReclaimCoordinator, AnnouncesWhatTheCgroupReleasedOrWhyNothingCouldBe)
{
    const QLocale en{QStringLiteral("en_US")};
    Rig rig;
    rig.config.setLanguage(AppLanguage::en);

    MemoryReclaimResult result;
    result.status = MemoryReclaimStatus::released;
    result.releasedBytes = 300LL << 20;
    result.reclaimedBytes = 4096; // dropped cache hardly moves used memory
    rig.handler(result);
    ASSERT_EQ(rig.posted.size(), 1);
    // For a released status, the body shows the released amount and not the reclaimed one.
    EXPECT_TRUE(rig.posted[0].body.contains(ByteCountFormat::string(300LL << 20, en)))
        << qPrintable(rig.posted[0].body);
    EXPECT_FALSE(rig.posted[0].body.contains(ByteCountFormat::string(4096, en)));

    MemoryReclaimResult unavailable;
    // A missing reclaim interface posts the failure title with the unavailable-interface text as
    // the whole body.
    unavailable.status = MemoryReclaimStatus::noReclaimInterface;
    rig.handler(unavailable);
    ASSERT_EQ(rig.posted.size(), 2);
    EXPECT_EQ(rig.posted[1].title,
              L10n::tr(QStringLiteral("memory.reclaim.notify.failedTitle"), en));
    EXPECT_EQ(rig.posted[1].body,
              L10n::tr(QStringLiteral("memory.reclaim.unavailable.interface"), en));
}

TEST(MemoryReclaimCoordinator, ProviderReadsTheConfigurationAtEveryDecision)
{
    Rig rig;
    norv::test::FakeExecutor executor;
    norv::test::ManualScheduler scheduler;
    norv::test::ManualClock clock{QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC)};
    MemoryReclaimService service(executor, {[] {}, [] { return MemorySnapshot{}; }}, scheduler,
                                 clock);
    IslandNotificationFeed feed;
    // After wiring, each change in the configuration shows in service.settings() straight away,
    // with no further call.
    MemoryReclaimCoordinator::wire(service, rig.config, feed);
    rig.config.setMemoryReclaimAutoEnabled(true);
    EXPECT_TRUE(service.settings().autoReclaimEnabled);
    rig.config.setMemoryReclaimEnabled(false);
    EXPECT_FALSE(service.settings().reclaimEnabled);
}
