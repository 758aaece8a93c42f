/*
 * Checks how the tray readout turns a dashboard, the four tray switches (CPU, RAM, disk,
 * temperature) and a locale into short figure texts, and when only the symbol is shown.
 * TrayIconPainter draws those figures into square images at each tray size. MonitorTrayItem
 * redraws from the figures whenever the configuration or the sampler's dashboard changes.
 */
#include "ui/monitor/TrayTestRig.h"
#include "ui/monitor/tray/MonitorPopover.h"
#include "ui/monitor/tray/MonitorTrayItem.h"
#include "ui/monitor/tray/TrayIconPainter.h"
#include "ui/monitor/tray/TrayReadout.h"

#include <QLabel>
#include <gtest/gtest.h>

using namespace norv;
using namespace norv::test;

namespace {

// Only the texts of the figures, in order, for comparison.
QStringList texts(const QList<TrayReadout::Figure> &figures)
{
    QStringList out;
    for (const auto &figure : figures)
        out.append(figure.text);
    return out;
}

/** Pixels bright enough to be the readout's white text. */
int brightPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Opaque and light: counts white text while skipping the dark or transparent
            // background.
            if (c.alpha() > 200 && c.lightness() > 200)
                ++count;
        }
    }
    return count;
}

} // namespace

TEST(MonitorTrayReadout, FiguresFollowTheSwitchesAndTheDashboard)
{
    MonitorDashboard busy;
    // 12.6% CPU rounds to "13%"; used memory 5 of a total 0 reads "0%" instead of dividing by
    // zero.
    busy.cpu.totalUsage = 12.6;
    busy.memory.totalBytes = 0;
    busy.memory.usedBytes = 5;
    // 101 of 200 is 50.5%, which rounds up to "51%".
    busy.disk.totalBytes = 200;
    busy.disk.usedBytes = 101;
    MonitorDashboard warm = busy;
    // 51.4 degrees shows as "51°" with no prefix.
    warm.temperature.cpuCelsius = 51.4;
    MonitorDashboard emptyDisk = busy;
    // A disk total of 0 must also read "0%".
    emptyDisk.disk.totalBytes = 0;

    struct Case
    {
        const char *what;
        MonitorDashboard dashboard;
        // Switches in order: CPU, RAM, disk, temperature.
        TrayReadout::Switches switches;
        QStringList expected;
    };
    const Case cases[] = {
        {"all switches off: the symbol", warm, {false, false, false, false}, {}},
        {"CPU rounds to a whole percent", busy, {true, false, false, false}, {"CPU 13%"}},
        {"memory total 0 reads 0", busy, {false, true, false, false}, {"RAM 0%"}},
        {"disk share rounds", busy, {false, false, true, false}, {"Disk 51%"}},
        {"disk total below 1 reads 0", emptyDisk, {false, false, true, false}, {"Disk 0%"}},
        {"no temperature known: no text and no symbol",
         busy,
         {true, false, false, true},
         {"CPU 13%"}},
        {"only the temperature switch, none known: the symbol",
         busy,
         {false, false, false, true},
         {}},
        {"everything in order, temperature without prefix",
         warm,
         {true, true, true, true},
         {"CPU 13%", "RAM 0%", "Disk 51%", QStringLiteral("51\u00B0")}},
    };
    // Each case runs in both locales; only the prefixes change, and the temperature figure has no
    // prefix to translate.
    for (const QLocale &locale :
         {QLocale(QStringLiteral("ru_RU")), QLocale(QStringLiteral("en_US"))}) {
        for (const Case &c : cases) {
            const auto figures = TrayReadout::figures(c.dashboard, c.switches, locale);
            QStringList expected = c.expected;
            if (locale.language() == QLocale::Russian) {
                expected.replaceInStrings(QStringLiteral("CPU "), QStringLiteral("ЦП "));
                expected.replaceInStrings(QStringLiteral("RAM "), QStringLiteral("ОЗУ "));
                expected.replaceInStrings(QStringLiteral("Disk "), QStringLiteral("Диск "));
            }
            EXPECT_EQ(texts(figures), expected) << c.what << " " << qPrintable(locale.name());
            // The symbol is shown exactly when no figure has text, including when only temperature
            // is switched on and none is known.
            EXPECT_EQ(TrayReadout::showsSymbol(figures), c.expected.isEmpty()) << c.what;
        }
    }
}

TEST(MonitorTrayReadout, IconDrawsTheFiguresThatFit)
{
    MonitorDashboard d;
    d.cpu.totalUsage = 12.6;
    d.temperature.cpuCelsius = 48;
    const auto one = TrayReadout::figures(d, {true, false, false, false}, QLocale::c());
    // Three figures: CPU, RAM and temperature.
    const auto three = TrayReadout::figures(d, {true, true, false, true}, QLocale::c());
    for (int size : {22, 32, 64}) {
        const QImage single = TrayIconPainter::render(one, size);
        const QImage rows = TrayIconPainter::render(three, size);
        EXPECT_EQ(single.size(), QSize(size, size));
        // More bright pixels than half the edge length means the text was drawn, and one row must
        // draw differently from three.
        EXPECT_GT(brightPixels(single), size / 2) << size;
        EXPECT_GT(brightPixels(rows), size / 2) << size;
        EXPECT_NE(single, rows) << size;
    }
    // Every tray size is in the icon, so hosts can pick the one that fits their panel.
    EXPECT_EQ(TrayIconPainter::icon(one).availableSizes().size(), TrayIconPainter::sizes().size());
}

TEST(MonitorTrayItem, FollowsEveryDashboardAndSwitch)
{
    MonitorUiRig rig;
    rig.config.setLanguage(AppLanguage::en);
    // Empty actions: only the figures, tooltip and icon are checked here.
    MonitorTrayItem item(*rig.monitor, rig.config, {});
    // Before any switch is changed, the CPU figure alone is shown.
    EXPECT_EQ(texts(item.figures()), QStringList{"CPU 0%"});
    // The figures follow a language switch.
    rig.config.setLanguage(AppLanguage::ru);
    EXPECT_EQ(texts(item.figures()), QStringList{"ЦП 0%"});
    rig.config.setLanguage(AppLanguage::en);

    rig.sampleCpu(12.6);
    EXPECT_EQ(texts(item.figures()), QStringList{"CPU 13%"});
    EXPECT_EQ(item.toolTip(), QStringLiteral("Norv\nCPU 13%"));
    EXPECT_FALSE(item.icon().isNull());
    // A sample with the same readout does not send the tray host a new icon.
    const qint64 drawn = item.icon().cacheKey();
    rig.sampleCpu(12.8);
    EXPECT_EQ(item.icon().cacheKey(), drawn);
    rig.sampleCpu(14);
    EXPECT_NE(item.icon().cacheKey(), drawn);

    rig.config.setTrayShowsRAM(true);
    rig.config.setTrayShowsCPU(false);
    EXPECT_EQ(texts(item.figures()), QStringList{"RAM 50%"});

    rig.config.setTrayShowsRAM(false);
    rig.config.setTrayShowsTemperature(true);
    // With only the temperature switch on and no reading, there are no figures and the tooltip is
    // just "Norv".
    EXPECT_TRUE(item.figures().isEmpty());
    EXPECT_EQ(item.toolTip(), QStringLiteral("Norv"));
    rig.smc.temperature = 63.5;
    rig.monitor->refresh();
    // 63.5 degrees rounds to "64°" once refresh publishes it.
    EXPECT_EQ(texts(item.figures()), QStringList{QStringLiteral("64\u00B0")});
}
