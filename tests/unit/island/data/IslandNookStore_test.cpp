/*
 * Tests for the nook store: how stored preferences are read back with defaults and rules, the
 * focus timer on virtual time, overflow-safe minute conversion, task editing and saving, keeping
 * unreadable task data aside, and section choice with metric sparklines. Each test uses in-memory
 * preferences and a manual scheduler, so timer ticks happen only when the test advances time.
 */
#include "unit/island/IslandTestFakes.h"

#include "core/diagnostics/DiagnosticsSink.h"
#include "core/island/data/nook/IslandNookStore.h"
#include "core/settings/PreferencesStore.h"
#include "support/ManualTime.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <limits>

using namespace norv;
using namespace std::chrono_literals;

TEST(IslandNookStore, StoredKeysAreReadWithTheirRules)
{
    struct Case
    {
        const char *name;
        std::function<void(PreferencesStore &)> stored;
        IslandNookSection section;
        IslandFocusMode mode;
        qint64 minutes;
        int tasks;
    };
    // A valid one-task list in the stored JSON shape: id, title and isDone.
    const QByteArray oneTask =
        R"([{"id":"6f1c1f4e-3b0e-4e59-9a51-4b7c6a2f1d10","title":"Milk","isDone":true}])";
    // Expected reads: tasks and unknown sections fall back to monitor, a focus mode stored as an
    // integer is ignored, zero or negative minutes give the default 25 but there is no upper cap,
    // and a task whose title has the wrong type yields no tasks.
    const std::vector<Case> cases{
        {"nothing stored", [](auto &) {}, IslandNookSection::monitor,
         IslandFocusMode::concentration, 25, 0},
        {"tasks section comes back as monitor",
         [](auto &s) { s.setString("island.nook.section", "tasks"); }, IslandNookSection::monitor,
         IslandFocusMode::concentration, 25, 0},
        {"unknown section", [](auto &s) { s.setString("island.nook.section", "Music"); },
         IslandNookSection::monitor, IslandFocusMode::concentration, 25, 0},
        {"calendar section", [](auto &s) { s.setString("island.nook.section", "calendar"); },
         IslandNookSection::calendar, IslandFocusMode::concentration, 25, 0},
        {"break time", [](auto &s) { s.setString("island.nook.focusMode", "breakTime"); },
         IslandNookSection::monitor, IslandFocusMode::breakTime, 25, 0},
        {"mode of another kind", [](auto &s) { s.setInteger("island.nook.focusMode", 1); },
         IslandNookSection::monitor, IslandFocusMode::concentration, 25, 0},
        {"zero minutes", [](auto &s) { s.setInteger("island.nook.focusMinutes", 0); },
         IslandNookSection::monitor, IslandFocusMode::concentration, 25, 0},
        {"negative minutes", [](auto &s) { s.setInteger("island.nook.focusMinutes", -5); },
         IslandNookSection::monitor, IslandFocusMode::concentration, 25, 0},
        {"no upper limit", [](auto &s) { s.setInteger("island.nook.focusMinutes", 5000); },
         IslandNookSection::monitor, IslandFocusMode::concentration, 5000, 0},
        {"one task", [&](auto &s) { s.setData("island.nook.tasks", oneTask); },
         IslandNookSection::monitor, IslandFocusMode::concentration, 25, 1},
        {"task of the wrong shape",
         [](auto &s) { s.setData("island.nook.tasks", R"([{"id":"x","title":1}])"); },
         IslandNookSection::monitor, IslandFocusMode::concentration, 25, 0},
    };
    for (const Case &c : cases) {
        // Fresh preferences for every row, so stored keys never leak between cases.
        auto prefs = PreferencesStore::inMemory();
        c.stored(*prefs);
        test::ManualScheduler scheduler;
        IslandNookStore store(*prefs, scheduler);
        EXPECT_EQ(store.selectedSection(), c.section) << c.name;
        EXPECT_EQ(store.focusMode(), c.mode) << c.name;
        EXPECT_EQ(store.focusDurationMinutes(), c.minutes) << c.name;
        EXPECT_EQ(store.tasks().size(), c.tasks) << c.name;
    }
}

TEST(IslandNookStore, FullTwentyFiveMinuteSessionOnVirtualTime)
{
    auto prefs = PreferencesStore::inMemory();
    test::ManualScheduler scheduler;
    IslandNookStore store(*prefs, scheduler);
    QList<qint64> shown;
    QObject::connect(&store, &IslandNookStore::focusRemainingSecondsChanged, [&] {
        // Checks has_value, not the number, so a remaining value of 0 is recorded too.
        if (store.focusRemainingSeconds())
            shown.append(*store.focusRemainingSeconds());
    });
    // Starting turns 25 minutes into 1500 s and publishes the first remaining value at once.
    store.toggleFocusTimer();
    EXPECT_TRUE(store.focusRunning());
    EXPECT_EQ(store.focusSessionTotalSeconds(), 1500);
    scheduler.advance(1499s);
    EXPECT_EQ(store.focusRemainingSeconds(), 1);
    // The last second ends the session: the timer stops, the total resets to 0, the mode flips to
    // break time and is saved, and the duration stays 25.
    scheduler.advance(1s);
    EXPECT_FALSE(store.focusRunning());
    EXPECT_FALSE(store.focusRemainingSeconds());
    EXPECT_EQ(store.focusSessionTotalSeconds(), 0);
    EXPECT_EQ(store.focusMode(), IslandFocusMode::breakTime);
    EXPECT_EQ(prefs->stringValue("island.nook.focusMode"), QStringLiteral("breakTime"));
    EXPECT_EQ(store.focusDurationMinutes(), 25);
    ASSERT_EQ(shown.size(), 1501); // 1500 ... 1, then 0 for an instant
    EXPECT_EQ(shown.first(), 1500);
    EXPECT_EQ(shown[1499], 1);
    // No timer is left pending once the session has ended.
    EXPECT_EQ(scheduler.pendingTimers(), 0u);

    // A stop cancels without a further tick; short durations run 60 s.
    store.setFocusDurationMinutes(1);
    store.startFocusTimer();
    EXPECT_EQ(store.focusSessionTotalSeconds(), 60);
    scheduler.advance(10s);
    store.stopFocusTimer();
    // After a stop, further time changes nothing: no remaining value, and the mode stays break
    // time from the first session.
    scheduler.advance(100s);
    EXPECT_FALSE(store.focusRemainingSeconds());
    EXPECT_EQ(store.focusMode(), IslandFocusMode::breakTime);
}

TEST(IslandNookStore, HugeMinutesSaturateInsteadOfOverflowing)
{
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    EXPECT_EQ(IslandNookStore::secondsForMinutes(25), 1500);
    // max/60 minutes still fit and give (max/60)*60 seconds; one more minute would exceed qint64
    // and is clamped to max, as is max itself.
    EXPECT_EQ(IslandNookStore::secondsForMinutes(max / 60), (max / 60) * 60);
    EXPECT_EQ(IslandNookStore::secondsForMinutes(max / 60 + 1), max);
    EXPECT_EQ(IslandNookStore::secondsForMinutes(max), max);
    auto prefs = PreferencesStore::inMemory();
    // A stored maximum runs a session of max seconds that still counts down normally.
    prefs->setInteger("island.nook.focusMinutes", max);
    test::ManualScheduler scheduler;
    IslandNookStore store(*prefs, scheduler);
    store.startFocusTimer();
    EXPECT_EQ(store.focusSessionTotalSeconds(), max);
    scheduler.advance(2s);
    EXPECT_EQ(store.focusRemainingSeconds(), max - 2);
}

TEST(IslandNookStore, TasksTrimToggleRemoveAndSave)
{
    auto prefs = PreferencesStore::inMemory();
    test::ManualScheduler scheduler;
    IslandNookStore store(*prefs, scheduler);
    // A title of only whitespace is ignored and nothing is written to preferences.
    store.addTask("   \n ");
    EXPECT_TRUE(store.tasks().isEmpty());
    EXPECT_FALSE(prefs->contains("island.nook.tasks"));
    // Titles are trimmed at both ends, including non-Latin text.
    store.addTask("  Купить молоко \n");
    ASSERT_EQ(store.tasks().size(), 1);
    EXPECT_EQ(store.tasks()[0].title, QStringLiteral("Купить молоко"));
    const QUuid id = store.tasks()[0].id;
    store.toggleTask(id);
    EXPECT_TRUE(store.tasks()[0].isDone);
    store.toggleTask(id);
    EXPECT_FALSE(store.tasks()[0].isDone);
    // Every toggle saves, so the stored data decodes to the current list.
    const QByteArray saved = *prefs->dataValue("island.nook.tasks");
    EXPECT_EQ(IslandNookTask::decode(saved), store.tasks());
    // Ids are stored as text without braces.
    EXPECT_TRUE(saved.contains(id.toString(QUuid::WithoutBraces).toUtf8()));
    // The key is removed first to show that removeTask writes the list even when no task matches.
    prefs->remove("island.nook.tasks");
    store.removeTask(QUuid::createUuid()); // unknown: the list is still rewritten
    EXPECT_EQ(IslandNookTask::decode(*prefs->dataValue("island.nook.tasks")), store.tasks());

    test::ManualScheduler again;
    // A second store on the same preferences reads the saved list back unchanged.
    IslandNookStore reopened(*prefs, again);
    EXPECT_EQ(reopened.tasks(), store.tasks());
}

TEST(IslandNookStore, UnreadableTaskDataIsKeptAsideBeforeTheFirstChange)
{
    // Captures the norv.island category to count the store's warning.
    test::LogCapture log("norv.island");
    auto prefs = PreferencesStore::inMemory();
    // Truncated JSON that cannot be decoded.
    const QByteArray broken = "[{\"id\": \"6f1c1f4e-3b0e-4e59-9a51-4b7c6a2f1d10\", \"title\": \"Mi";
    prefs->setData("island.nook.tasks", broken);
    test::ManualScheduler scheduler;
    // Records only the keys reported to diagnostics.
    struct : DiagnosticsSink
    {
        QStringList keys;
        void report(DiagnosticsLevel, NorvLogCategory, const QString &key,
                    const QVariantList &) override
        {
            keys << key;
        }
    } diagnostics;
    IslandNookStore store(*prefs, scheduler, nullptr, &diagnostics);
    EXPECT_TRUE(store.tasks().isEmpty());
    EXPECT_EQ(prefs->dataValue("island.nook.tasks"), broken); // untouched until a change
    EXPECT_FALSE(prefs->contains(IslandNookStore::unreadableTasksKey()));
    // The first change copies the unreadable bytes to a separate key before the new list
    // overwrites them, and warns once in the log and once to diagnostics.
    store.addTask("New");
    EXPECT_EQ(prefs->dataValue(IslandNookStore::unreadableTasksKey()), broken);
    EXPECT_EQ(store.tasks().size(), 1);
    EXPECT_EQ(log.lines().filter("Unreadable nook tasks").size(), 1);
    EXPECT_EQ(diagnostics.keys, QStringList{"diag.event.nookTasksKeptAside"});
    // Later changes neither repeat the warning nor report again.
    store.addTask("Second");
    EXPECT_EQ(log.lines().filter("Unreadable nook tasks").size(), 1);
    EXPECT_EQ(diagnostics.keys.size(), 1);
}

TEST(IslandNookStore, SectionsAndSparklines)
{
    auto prefs = PreferencesStore::inMemory();
    test::ManualScheduler scheduler;
    IslandNookStore store(*prefs, scheduler);
    // The chosen section is saved by its name under island.nook.section.
    store.selectSection(IslandNookSection::music);
    EXPECT_EQ(prefs->stringValue("island.nook.section"), QStringLiteral("music"));
    EXPECT_EQ(islandNookSection::iconName(IslandNookSection::monitor),
              QStringLiteral("utilities-system-monitor"));
    EXPECT_EQ(islandNookSection::localizationKey(IslandNookSection::tasks),
              QStringLiteral("island.nook.section.tasks"));
    EXPECT_EQ(kIslandNookDockSections.size(), 4u);
    // 30 samples go in but only the last 24 are kept, so CPU values 6 to 29 remain; a RAM sample
    // of 0.5 shows as 50.
    for (int i = 0; i < 30; ++i)
        store.recordMetricSamples(i, 0.5);
    ASSERT_EQ(store.cpuSparkline().size(), 24);
    EXPECT_EQ(store.cpuSparkline().first(), 6);
    EXPECT_EQ(store.cpuSparkline().last(), 29);
    EXPECT_EQ(store.ramSparkline().last(), 50);
}
