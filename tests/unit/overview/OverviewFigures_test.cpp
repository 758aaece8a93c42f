/*
 * Checks formatUptime and OverviewFigures::from, which turn a MonitorDashboard into the overview's
 * display strings and fractions for a given locale. English and Russian are both used to show that
 * decimal marks, units and pressure words follow the locale, and that localisation keys come out
 * translated rather than raw.
 */
#include "core/common/L10n.h"
#include "core/overview/OverviewFigures.h"
#include "core/overview/UptimeFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace norv;

namespace {

const QLocale kEnglish(QStringLiteral("en_US"));
const QLocale kRussian(QStringLiteral("ru_RU"));

} // namespace

TEST(FormatUptime, WholeDaysHoursAndMinutesWithTheSecondsDropped)
{
    struct Case
    {
        double seconds;
        const char *expected;
    };
    constexpr double kDay = 86400, kHour = 3600, kMinute = 60;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Seconds are truncated to whole minutes, and NaN, infinite or negative input shows zero.
    // Values at or above 2^63 saturate to 9223372036854775807 s, which is 106751991167300 days
    // with 55807 s left, that is 15 h 30 min. The largest double below 2^63 leaves 54784 s, that
    // is 15 h 13 min.
    const Case cases[] = {
        {0, "0 d 0 h 0 min"},
        {59, "0 d 0 h 0 min"},
        {59.999, "0 d 0 h 0 min"},
        {60, "0 d 0 h 1 min"},
        {4 * kMinute + 30, "0 d 0 h 4 min"},
        {kDay + kHour + kMinute + 1, "1 d 1 h 1 min"},
        {2 * kDay + 5 * kHour + 13 * kMinute, "2 d 5 h 13 min"},
        {kDay - 1, "0 d 23 h 59 min"},
        // Not a number, infinite and negative values have no meaningful uptime.
        {nan, "0 d 0 h 0 min"},
        {-nan, "0 d 0 h 0 min"},
        {inf, "0 d 0 h 0 min"},
        {-inf, "0 d 0 h 0 min"},
        {-1, "0 d 0 h 0 min"},
        {-0.5, "0 d 0 h 0 min"},
        {-1e300, "0 d 0 h 0 min"},
        // Beyond a signed 64-bit count of seconds the count saturates instead of wrapping.
        {9223372036854775808.0, "106751991167300 d 15 h 30 min"},
        {1e300, "106751991167300 d 15 h 30 min"},
        {std::numeric_limits<double>::max(), "106751991167300 d 15 h 30 min"},
        // The largest double below 2^63 still converts exactly.
        {9223372036854774784.0, "106751991167300 d 15 h 13 min"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatUptime(c.seconds, kEnglish), QString::fromLatin1(c.expected)) << c.seconds;
    // The same figures in Russian words, no digit grouping in the days.
    EXPECT_EQ(formatUptime(2 * kDay + 5 * kHour + 13 * kMinute, kRussian),
              QStringLiteral("2 дн. 5 ч 13 мин"));
    EXPECT_EQ(formatUptime(1e300, kRussian), QStringLiteral("106751991167300 дн. 15 ч 30 мин"));
}

TEST(OverviewFigures, FirstSampleEmptyTotalsAndMissingTemperature)
{
    // What the sampler publishes after its first sample on a machine whose memory and disk
    // totals could not be read and that has no temperature sensor.
    MonitorDashboard dashboard;
    dashboard.cpu.coreCount = 8;
    dashboard.cpu.history = {0.0};
    dashboard.memory.totalBytes = 0;
    dashboard.memory.usedBytes = 0;
    dashboard.disk.totalBytes = 0;
    dashboard.disk.usedBytes = 5;
    dashboard.disk.volumeName = QStringLiteral("/home");
    dashboard.temperature.unavailableReasonKey = QStringLiteral("temp.reason.noCpuSensor");
    dashboard.uptime = 59;

    const OverviewFigures figures = OverviewFigures::from(dashboard, kEnglish);
    // CPU usage is shown with one decimal, even when it is zero.
    EXPECT_EQ(figures.cpuValue, "0.0%");
    EXPECT_EQ(figures.cpuSubtitle, "8 " + L10n::tr("overview.cores", kEnglish));
    EXPECT_EQ(figures.cpuHistory, QList<double>{0.0});
    EXPECT_EQ(figures.memoryFraction, 0.0);
    EXPECT_EQ(figures.diskValue, "0%");
    EXPECT_EQ(figures.diskFraction, 0.0);
    EXPECT_EQ(figures.diskSubtitle, "/home");
    EXPECT_EQ(figures.temperatureValue, L10n::tr("temp.unavailable", kEnglish));
    EXPECT_EQ(figures.temperatureSubtitle, L10n::tr("temp.reason.noCpuSensor", kEnglish));
    // Guards against the reason key being shown raw when it has no translation.
    EXPECT_NE(figures.temperatureSubtitle, "temp.reason.noCpuSensor");
    EXPECT_EQ(figures.uptime, "0 d 0 h 0 min");
}

TEST(OverviewFigures, LiveFiguresInBothLanguages)
{
    MonitorDashboard dashboard;
    dashboard.cpu.totalUsage = 12.34;
    dashboard.cpu.coreCount = 4;
    dashboard.memory.totalBytes = 16ULL << 30;
    dashboard.memory.usedBytes = 4ULL << 30;
    dashboard.memory.pressure = QStringLiteral("Normal");
    dashboard.disk.totalBytes = 1000;
    dashboard.disk.usedBytes = 425;
    dashboard.temperature.cpuCelsius = 47.6;
    // A reason key set next to a real reading must be ignored, which leaves the subtitle empty.
    dashboard.temperature.unavailableReasonKey = QStringLiteral("ignored.with.a.reading");

    const OverviewFigures english = OverviewFigures::from(dashboard, kEnglish);
    EXPECT_EQ(english.cpuValue, "12.3%");
    EXPECT_DOUBLE_EQ(english.memoryFraction, 0.25);
    EXPECT_TRUE(english.memorySubtitle.endsWith(QStringLiteral(" \u00B7 Normal")));
    EXPECT_EQ(english.uptime, QStringLiteral("0 d 0 h 0 min"));
    // A fraction of 425 of 1000 is 42.5 %, which is shown rounded to a whole 43 %.
    EXPECT_EQ(english.diskValue, "43%");
    EXPECT_DOUBLE_EQ(english.diskFraction, 0.425);
    // 47.6 °C is shown rounded to 48, with a degree sign and no unit letter.
    EXPECT_EQ(english.temperatureValue, QStringLiteral("48\u00B0"));
    EXPECT_TRUE(english.temperatureSubtitle.isEmpty());

    const OverviewFigures russian = OverviewFigures::from(dashboard, kRussian);
    // The Russian locale writes the decimal mark as a comma.
    EXPECT_EQ(russian.cpuValue, "12,3%");
    EXPECT_EQ(russian.cpuSubtitle, "4 " + L10n::tr("overview.cores", kRussian));
    EXPECT_TRUE(russian.memorySubtitle.endsWith(QStringLiteral(" \u00B7 в норме")))
        << qPrintable(russian.memorySubtitle);
    EXPECT_EQ(russian.uptime, QStringLiteral("0 дн. 0 ч 0 мин"));
}

TEST(OverviewFigures, PressureLevelsReadInTheInterfaceLanguage)
{
    // The monitor's Warning level is worded as High, and a level with no translation is shown as
    // the monitor names it.
    const struct
    {
        const char *level;
        const char *english;
        const char *russian;
    } cases[] = {{"Normal", "Normal", "в норме"},
                 {"Warning", "High", "высокая нагрузка"},
                 {"Critical", "Critical", "критическая нагрузка"},
                 // A level the overview does not know is shown as the monitor names it.
                 {"Unheard", "Unheard", "Unheard"}};
    for (const auto &c : cases) {
        MonitorDashboard dashboard;
        dashboard.memory.pressure = QString::fromLatin1(c.level);
        EXPECT_TRUE(OverviewFigures::from(dashboard, kEnglish)
                        .memorySubtitle.endsWith(QString::fromUtf8(c.english)))
            << c.level;
        EXPECT_TRUE(OverviewFigures::from(dashboard, kRussian)
                        .memorySubtitle.endsWith(QString::fromUtf8(c.russian)))
            << c.level;
    }
}
