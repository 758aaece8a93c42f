/*
 * Checks the sidebar view's rows, captions and sparklines against the fake monitor of
 * MonitorUiRig. Showing the view starts sampling, and each monitor refresh updates the rows, so
 * tests change fake readings, call refresh and read back texts and chart points.
 */
#include "ui/common/charts/LineChart.h"
#include "ui/monitor/TrayTestRig.h"
#include "ui/monitor/sidebar/MonitorSidebarView.h"

#include <gtest/gtest.h>

using namespace norv;
using namespace norv::test;

TEST(MonitorSidebarView, RowsFollowTheDashboardTempOnlyWithATemperature)
{
    MonitorUiRig rig;
    rig.sampleCpu(12.6);
    MonitorSidebarView view(*rig.monitor, QLocale(QLocale::English));
    view.resize(280, 600);
    EXPECT_FALSE(rig.monitor->isRunning());
    view.show();
    // Sampling is off until the view appears; show starts it.
    EXPECT_TRUE(rig.monitor->isRunning()) << "appearing restarts sampling";

    EXPECT_EQ(view.visibleRowTitles(), (QStringList{"cpu", "ram", "disk"}));
    // CPU and RAM show one decimal, disk a whole percent; only CPU and RAM carry a sparkline, fed
    // from the dashboard history.
    EXPECT_EQ(view.valueText("cpu"), QStringLiteral("12.6%"));
    EXPECT_EQ(view.valueText("ram"), QStringLiteral("50.0%"));
    EXPECT_EQ(view.valueText("disk"), QStringLiteral("60%"));
    EXPECT_EQ(view.sparkline("cpu")->values(), rig.monitor->dashboard().cpu.history);
    EXPECT_EQ(view.sparkline("ram")->values(), rig.monitor->dashboard().memory.history);
    EXPECT_EQ(view.sparkline("disk"), nullptr);

    rig.smc.temperature = 71.6;
    // An all-zero memory reading still yields 0.0% as the RAM value.
    rig.reader.memory = MemoryReading{0, 0, 0, 0, 0, 0};
    rig.monitor->refresh();
    EXPECT_EQ(view.visibleRowTitles(), (QStringList{"cpu", "ram", "disk", "temperature"}));
    // 71.6 rounds to 72 with a degree sign; the temperature row exists only while a reading is
    // present and disappears once it is reset.
    EXPECT_EQ(view.valueText("temperature"), QStringLiteral("72\u00B0"));
    EXPECT_EQ(view.valueText("ram"), QStringLiteral("0.0%"));

    rig.smc.temperature.reset();
    rig.monitor->refresh();
    EXPECT_EQ(view.visibleRowTitles().size(), 3);
}

TEST(MonitorSidebarView, CaptionsFollowTheInterfaceLanguage)
{
    MonitorUiRig rig;
    MonitorSidebarView view(*rig.monitor, QLocale(QLocale::English));
    const char *rows[] = {"cpu", "ram", "disk", "temperature"};
    const char *english[] = {"CPU", "RAM", "Disk", "Temp"};
    const char *russian[] = {"ЦП", "ОЗУ", "Диск", "Темп."};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(view.captionText(rows[i]), QString::fromUtf8(english[i]));
    // setLocale swaps the captions in place on the same view.
    view.setLocale(QLocale(QLocale::Russian));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(view.captionText(rows[i]), QString::fromUtf8(russian[i]));
}

TEST(MonitorSidebarView, SparklineScalesToItsOwnLargestValueButAtLeastOne)
{
    MonitorUiRig rig;
    MonitorSidebarView view(*rig.monitor, QLocale(QLocale::English));
    LineChart *line = view.sparkline("cpu");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->style(), LineChart::Style::compact);
    line->resize(100, line->height());
    ASSERT_EQ(line->height(), MonitorSidebarView::sparklineHeight);
    // The line runs in the 26 points between half a pen at the top and at the bottom.
    struct Case
    {
        const char *what;
        QList<double> values;
        QPolygonF expected;
    };
    // Points run from y 1 at the top to y 27 at the bottom and spread evenly over the 100-wide
    // chart. With {10, 20, 5} the maximum is 20, so 10 lands at 27 − 26·10/20 = 14 and 5 at 20.5.
    // For {0.5, 0.25} the scale is raised to 1, giving the same 14 and 20.5; a single value is its
    // own maximum and sits at the top.
    const Case cases[] = {
        {"empty series draws nothing", {}, {}},
        {"one value sits at x 0", {5}, QPolygonF{QPointF(0, 1)}},
        {"own maximum reaches the top",
         {10, 20, 5},
         QPolygonF{QPointF(0, 14), QPointF(50, 1), QPointF(100, 20.5)}},
        {"values below 1 scale to 1", {0.5, 0.25}, QPolygonF{QPointF(0, 14), QPointF(100, 20.5)}},
        {"all zero lies on the bottom", {0, 0}, QPolygonF{QPointF(0, 27), QPointF(100, 27)}},
    };
    for (const Case &c : cases) {
        line->setValues(c.values);
        EXPECT_EQ(line->seriesPoints().first(), c.expected) << c.what;
    }
}
