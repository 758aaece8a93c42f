#include "ui/monitor/TrayTestRig.h"
#include "ui/monitor/sidebar/MonitorSidebarView.h"
#include "ui/monitor/sidebar/MonitorSparkline.h"

#include <gtest/gtest.h>

using namespace norv;
using namespace norv::test;

TEST(MonitorSidebarView, RowsFollowTheDashboardTempOnlyWithATemperature)
{
    MonitorUiRig rig;
    rig.sampleCpu(12.6);
    MonitorSidebarView view(*rig.monitor);
    view.resize(280, 600);
    EXPECT_FALSE(rig.monitor->isRunning());
    view.show();
    EXPECT_TRUE(rig.monitor->isRunning()) << "appearing restarts sampling";

    EXPECT_EQ(view.visibleRowTitles(), (QStringList{"CPU", "RAM", "SSD"}));
    EXPECT_EQ(view.valueText("CPU"), QStringLiteral("12.6%"));
    EXPECT_EQ(view.valueText("RAM"), QStringLiteral("50.0%"));
    EXPECT_EQ(view.valueText("SSD"), QStringLiteral("60%"));
    EXPECT_EQ(view.sparkline("CPU")->values(), rig.monitor->dashboard().cpu.history);
    EXPECT_EQ(view.sparkline("RAM")->values(), rig.monitor->dashboard().memory.history);
    EXPECT_EQ(view.sparkline("SSD"), nullptr);

    rig.smc.temperature = 71.6;
    rig.reader.memory = MemoryReading{0, 0, 0, 0, 0, 0};
    rig.monitor->refresh();
    EXPECT_EQ(view.visibleRowTitles(), (QStringList{"CPU", "RAM", "SSD", "TEMP"}));
    EXPECT_EQ(view.valueText("TEMP"), QStringLiteral("72\u00B0"));
    EXPECT_EQ(view.valueText("RAM"), QStringLiteral("0.0%"));

    rig.smc.temperature.reset();
    rig.monitor->refresh();
    EXPECT_EQ(view.visibleRowTitles().size(), 3);
}

TEST(MonitorSidebarView, SparklineScalesToItsOwnLargestValueButAtLeastOne)
{
    const QSizeF box(100, 28);
    struct Case
    {
        const char *what;
        QList<double> values;
        QPolygonF expected;
    };
    const Case cases[] = {
        {"empty series draws nothing", {}, {}},
        {"one value sits at x 0", {5}, QPolygonF{QPointF(0, 0)}},
        {"own maximum reaches the top",
         {10, 20, 5},
         QPolygonF{QPointF(0, 14), QPointF(50, 0), QPointF(100, 21)}},
        {"values below 1 scale to 1", {0.5, 0.25}, QPolygonF{QPointF(0, 14), QPointF(100, 21)}},
        {"all zero lies on the bottom", {0, 0}, QPolygonF{QPointF(0, 28), QPointF(100, 28)}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MonitorSparkline::linePoints(c.values, box), c.expected) << c.what;
}
