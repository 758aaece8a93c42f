/*
 * Tests how island widgets are named, filtered and rendered as compact text. enabledIslandWidgets
 * walks the stored widget order and keeps only names that parse and whose switch is on; it falls
 * back to the default order only when no stored name parses. CompactFocus::orderedCompactWidgets
 * filters that list again for the compact pill. IslandCompactWidgetText::of formats one widget
 * from an IslandCompactInput, or returns nullopt when it has nothing to show.
 */
#include "core/island/presentation/CompactFocus.h"
#include "core/island/presentation/IslandCompactWidgetText.h"
#include "core/island/presentation/IslandWidgetID.h"

#include <gtest/gtest.h>

using namespace norv;
using W = IslandWidgetID;

namespace {

// A fixed locale, so that number formatting in the expected strings does not depend on the machine
// running the tests.
const QLocale kEnglish(QStringLiteral("en_US"));

// Turns on every widget switch, so each case starts with nothing filtered out by settings and
// changes only what it tests.
DynamicIslandSettingsSnapshot allOn()
{
    DynamicIslandSettingsSnapshot s;
    s.widgetShowsTime = s.widgetShowsDate = s.widgetShowsCPU = s.widgetShowsRAM = true;
    s.widgetShowsDisk = s.widgetShowsBattery = s.widgetShowsNetwork = true;
    s.widgetShowsTemperature = s.widgetShowsMusic = true;
    return s;
}

// Converts IDs back to their raw names so that failures print readable lists.
QStringList names(const QList<W> &widgets)
{
    QStringList out;
    for (W w : widgets)
        out << toString(w);
    return out;
}

} // namespace

TEST(IslandWidgetID, RawValuesRoundTripAndUnknownNamesAreNone)
{
    for (W w : kAllIslandWidgetIDs)
        EXPECT_EQ(enumFromString<IslandWidgetID>(toString(w)), w);
    // Parsing is exact: the raw name is lower case, so the upper-case spelling gives nullopt.
    EXPECT_EQ(enumFromString<IslandWidgetID>(QStringLiteral("CPU")), std::nullopt);
    EXPECT_EQ(islandWidget::localizationKey(W::temp), QStringLiteral("island.widget.temp"));
}

TEST(IslandWidgetID, EnabledWidgetsFollowTheOrder)
{
    struct Case
    {
        const char *name;
        QStringList order;
        // An optional tweak applied after allOn; an empty function leaves every switch on.
        std::function<void(DynamicIslandSettingsSnapshot &)> set;
        QStringList expected;
    };
    const QStringList defaults = DynamicIslandSettingsSnapshot::defaultWidgetOrder();
    const std::vector<Case> cases{
        {"unknown names only give the default order", {"clock", "", "CPU"}, {}, defaults},
        {"an empty order gives the default order", {}, {}, defaults},
        {"unknown names are skipped", {"ram", "bogus", "time"}, {}, {"ram", "time"}},
        {"repetitions are kept", {"cpu", "time", "cpu"}, {}, {"cpu", "time", "cpu"}},
        {"switched off widgets are dropped",
         {"cpu", "ram", "time"},
         [](DynamicIslandSettingsSnapshot &s) { s.widgetShowsRAM = false; },
         {"cpu", "time"}},
        {"a switched-on widget missing from the order is absent", {"date"}, {}, {"date"}},
        {"all switched off gives nothing, not the default",
         {"cpu"},
         [](DynamicIslandSettingsSnapshot &s) { s.widgetShowsCPU = false; },
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh snapshot, so one case's switch changes cannot leak into the next.
        DynamicIslandSettingsSnapshot s = allOn();
        s.widgetOrder = c.order;
        if (c.set)
            c.set(s);
        EXPECT_EQ(names(islandWidget::enabledIslandWidgets(s)), c.expected);
    }
}

TEST(CompactFocus, OrderedCompactWidgetsStripMusicAndNonSystemWidgets)
{
    IslandCompactInput input;
    input.settings = allOn();
    input.settings.widgetOrder = {"music", "cpu", "time", "battery", "temp", "date"};
    EXPECT_EQ(names(CompactFocus::orderedCompactWidgets(input, false)),
              (QStringList{"music", "cpu", "time", "battery", "temp", "date"}));
    // Passing true removes music and keeps the rest in stored order.
    EXPECT_EQ(names(CompactFocus::orderedCompactWidgets(input, true)),
              (QStringList{"cpu", "time", "battery", "temp", "date"}));
    // Media shown in the pill takes music's place.
    input.isPlaying = true;
    EXPECT_EQ(names(CompactFocus::orderedCompactWidgets(input, false)),
              (QStringList{"cpu", "time", "battery", "temp", "date"}));
    // Metrics off keeps time, date, battery and music.
    input.isPlaying = false;
    // Here cpu and temp count as metrics, and battery does not.
    input.settings.eventSystemMetricsEnabled = false;
    EXPECT_EQ(names(CompactFocus::orderedCompactWidgets(input, false)),
              (QStringList{"music", "time", "battery", "date"}));
}

TEST(IslandCompactWidgetText, ValuesAndAbsences)
{
    IslandCompactInput input;
    input.settings = allOn();
    input.timeString = QStringLiteral("09:05");
    input.dateString = QStringLiteral("Dec 12, 2026");
    // Each call builds the text anew from the current input, so later edits to input show up in
    // later calls.
    const auto text = [&](W w) { return IslandCompactWidgetText::of(w, input, kEnglish); };

    // Zero totals, no battery, no temperature, no traffic, no title.
    EXPECT_EQ(text(W::ram)->value, QStringLiteral("0%"));
    // Unlike battery and temperature, ram and disk still give text, 0%, when their totals are
    // zero.
    EXPECT_EQ(text(W::disk)->value, QStringLiteral("0%"));
    EXPECT_EQ(text(W::battery), std::nullopt);
    EXPECT_EQ(text(W::temp), std::nullopt);
    EXPECT_EQ(text(W::network)->label, QStringLiteral("↓"));
    EXPECT_EQ(text(W::network)->value, QStringLiteral("0"));
    EXPECT_EQ(text(W::music), std::nullopt);
    // An explicitly null title is treated like the default one: there is still no music text.
    input.title = QString();
    EXPECT_EQ(text(W::music), std::nullopt);

    EXPECT_EQ(text(W::time)->value, QStringLiteral("09:05"));
    EXPECT_TRUE(text(W::time)->label.isEmpty());
    EXPECT_EQ(text(W::date)->value, QStringLiteral("Dec 12, 2026"));

    // Expected figures: 99.6 rounds to 100%, 4,000 of 16,000 bytes is 25%, 333 of 1,000 is 33%,
    // 80.4 rounds to 80%, 54.4 °C becomes 54°, and 1500.9 bytes per second reads as 2 KB.
    input.dashboard.cpu.totalUsage = 99.6;
    input.dashboard.memory.totalBytes = 16'000;
    input.dashboard.memory.usedBytes = 4'000;
    input.dashboard.disk.totalBytes = 1000;
    input.dashboard.disk.usedBytes = 333;
    input.dashboard.power.levelPercent = 80.4;
    input.dashboard.temperature.cpuCelsius = 54.4;
    input.dashboard.network.bytesInPerSec = 1500.9;
    input.title = QStringLiteral("Song");
    input.isPlaying = true;
    EXPECT_EQ(text(W::cpu)->value, QStringLiteral("100%"));
    EXPECT_EQ(text(W::ram)->label, QStringLiteral("RAM"));
    EXPECT_EQ(text(W::ram)->value, QStringLiteral("25%"));
    EXPECT_EQ(text(W::disk)->label, QStringLiteral("DISK"));
    EXPECT_EQ(text(W::disk)->value, QStringLiteral("33%"));
    EXPECT_EQ(text(W::battery)->label, QStringLiteral("BAT"));
    EXPECT_EQ(text(W::battery)->value, QStringLiteral("80%"));
    EXPECT_EQ(text(W::temp)->label, QStringLiteral("TEMP"));
    EXPECT_EQ(text(W::temp)->value, QStringLiteral("54°"));
    EXPECT_EQ(text(W::network)->value, QStringLiteral("2 KB"));
    EXPECT_EQ(text(W::music)->value, QStringLiteral("Song"));
    // playing follows input.isPlaying, which was set to true above.
    EXPECT_TRUE(text(W::music)->playing);

    // Each widget repeats its own switch check.
    input.settings.widgetShowsCPU = false;
    EXPECT_EQ(text(W::cpu), std::nullopt);
}
