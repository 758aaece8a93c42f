/*
 * Checks the tray popover owned by MonitorTrayItem: it shows the sampler's figures, restarts
 * sampling when opened, runs each row's TrayActions callback and then deletes itself, reads its
 * texts in the configured language, and places itself next to the icon inside the screen.
 * PopoverRig adds recording callbacks to MonitorUiRig, so each test sees which destinations were
 * opened and how often quit ran. The popover closes through deferred deletion, so tests deliver
 * posted deletes before checking that a QPointer to it has become null.
 */
#include "ui/common/charts/LineChart.h"
#include "ui/monitor/TrayTestRig.h"
#include "ui/monitor/tray/MonitorPopover.h"
#include "ui/monitor/tray/MonitorTrayItem.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <gtest/gtest.h>

using namespace norv;
using namespace norv::test;

namespace {

struct PopoverRig : MonitorUiRig
{
    // One entry per openMainWindow call; an empty inner optional means the main window was opened
    // with no destination.
    QList<std::optional<NorvDestination>> opened;
    int quits = 0;
    std::unique_ptr<MonitorTrayItem> item;

    PopoverRig()
    {
        TrayActions actions;
        // The callbacks capture this rig. item is declared after the fields they write, so it is
        // destroyed before them.
        actions.openMainWindow = [this](std::optional<NorvDestination> d) { opened.append(d); };
        actions.quit = [this] { ++quits; };
        // The tray item runs on the rig's sampler and configuration.
        item = std::make_unique<MonitorTrayItem>(*monitor, config, std::move(actions));
    }

    MonitorPopover *open()
    {
        // Opens against an icon rectangle near the top right of the screen and returns the popover
        // the item now holds.
        item->openPopover(QRect(1400, 0, 24, 24));
        return item->popover();
    }

    QString value(const char *metric) const
    {
        // Finds a metric label by the object name "<metric>.value"; a missing label reads
        // "<missing>" so the comparison fails instead of crashing.
        auto *label = item->popover()->findChild<QLabel *>(QString::fromLatin1(metric) + ".value");
        return label ? label->text() : QStringLiteral("<missing>");
    }
};

// Closing only schedules deleteLater, so deferred deletes must be delivered before QPointers to
// the popover turn null.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

TEST(MonitorTrayPopover, ShowsTheFiguresWithOneDecimalAndFollowsTheDashboard)
{
    PopoverRig rig;
    // With all memory readings at zero, the memory figure reads "0.0%".
    rig.reader.memory = MemoryReading{0, 0, 0, 0, 0, 0};
    // The sample is published without starting the sampler; opening the popover is what starts it.
    rig.sampleCpu(12.6);
    EXPECT_FALSE(rig.monitor->isRunning());

    MonitorPopover *popover = rig.open();
    ASSERT_TRUE(popover);
    EXPECT_TRUE(popover->isVisible());
    EXPECT_EQ(popover->width(), MonitorPopover::popoverWidth);
    // Appearing restarts sampling.
    EXPECT_TRUE(rig.monitor->isRunning());
    EXPECT_EQ(rig.value("metric.cpu"), QStringLiteral("12.6%"));
    EXPECT_EQ(rig.value("metric.memory"), QStringLiteral("0.0%"));
    EXPECT_EQ(rig.value("metric.disk"), QStringLiteral("60%"));
    auto *temperature = popover->findChild<QLabel *>(QStringLiteral("metric.temperature.value"));
    ASSERT_TRUE(temperature);
    // The rig starts with no temperature, so that label exists but is hidden.
    EXPECT_FALSE(temperature->isVisibleTo(popover));
    auto *cpuChart = popover->findChild<LineChart *>(QStringLiteral("metric.cpu.chart"));
    ASSERT_TRUE(cpuChart);
    // The CPU chart shows the dashboard's whole CPU history, and there is no chart for the disk.
    EXPECT_EQ(cpuChart->values(), rig.monitor->dashboard().cpu.history);
    EXPECT_EQ(cpuChart->height(), 40);
    EXPECT_FALSE(popover->findChild<LineChart *>(QStringLiteral("metric.disk.chart")));

    // A temperature that appears with the next sample makes the label visible, rounded to "47°".
    rig.smc.temperature = 47.2;
    rig.sampleCpu(40);
    EXPECT_EQ(rig.value("metric.cpu"), QStringLiteral("40.0%"));
    EXPECT_TRUE(temperature->isVisibleTo(popover));
    EXPECT_EQ(temperature->text(), QStringLiteral("47\u00B0"));
    EXPECT_EQ(cpuChart->values().size(), 3);
}

TEST(MonitorTrayPopover, EveryRowRunsItsActionAndClosesThePopover)
{
    struct Case
    {
        const char *row;
        // An outer empty optional means no window is opened; otherwise the inner value is the
        // destination passed to openMainWindow.
        std::optional<std::optional<NorvDestination>> opens;
        int quits;
    };
    const Case cases[] = {
        {"menubar.open", std::optional<NorvDestination>{}, 0},
        {"nav.overview", NorvDestination::overview, 0},
        {"nav.smartCleaner", NorvDestination::smartCleaner, 0},
        {"nav.systemMonitor", NorvDestination::systemMonitor, 0},
        {"menubar.quit", std::nullopt, 1},
    };
    for (const Case &c : cases) {
        // A fresh rig for each row, so the recorded calls start empty.
        PopoverRig rig;
        QPointer<MonitorPopover> popover = rig.open();
        ASSERT_TRUE(popover);
        QAbstractButton *row = popover->row(QString::fromLatin1(c.row));
        ASSERT_TRUE(row) << c.row;
        row->click();
        // Every row must close the popover: after posted deletes are delivered, both the QPointer
        // and the item's popover are null.
        flushDeletes();
        EXPECT_TRUE(popover.isNull()) << c.row << " left the popover open";
        EXPECT_FALSE(rig.item->popover()) << c.row;
        if (c.opens) {
            ASSERT_EQ(rig.opened.size(), 1) << c.row;
            EXPECT_EQ(rig.opened.first(), *c.opens) << c.row;
        } else {
            EXPECT_TRUE(rig.opened.isEmpty()) << c.row;
        }
        EXPECT_EQ(rig.quits, c.quits) << c.row;
    }
}

TEST(MonitorTrayPopover, RowsReadInThePopoversLanguage)
{
    PopoverRig rig;
    rig.config.setLanguage(AppLanguage::en);
    MonitorPopover *popover = rig.open();
    EXPECT_EQ(popover->row(QStringLiteral("nav.smartCleaner"))->text(),
              QStringLiteral("Smart Cleaner"));
    EXPECT_EQ(popover->row(QStringLiteral("menubar.quit"))->text(), QStringLiteral("Quit Norv"));
    // Closing and deleting the popover lets the next open build a new one in Russian.
    popover->close();
    flushDeletes();
    rig.config.setLanguage(AppLanguage::ru);
    EXPECT_EQ(rig.open()->row(QStringLiteral("menubar.quit"))->text(),
              QStringLiteral("Выйти из Norv"));
}

TEST(MonitorTrayPopover, StaysNextToTheIconAndInsideTheScreen)
{
    // The expected points fit a 6-point margin. The icon at 700 with width 24 has centre 711
    // (QRect::center), and 711 - 150 = 561; y is the panel top 27 + 6 = 33. At the right edge x
    // stops at 1440 - 6 - 300 = 1134. In the bottom panel y is 870 - 420 - 6 = 444.
    const QRect screen(0, 27, 1440, 873); // a top panel of 27 points
    const QSize size(300, 420);
    struct Case
    {
        const char *what;
        QRect anchor;
        QPoint expected;
    };
    const Case cases[] = {
        {"icon in a top panel, centred below it", QRect(700, 0, 24, 24), QPoint(561, 33)},
        {"icon at the right end, pushed inside", QRect(1410, 0, 24, 24), QPoint(1134, 33)},
        {"icon at the left end, pushed inside", QRect(2, 2, 24, 24), QPoint(6, 33)},
        {"icon in a bottom panel, above it", QRect(1400, 870, 24, 30), QPoint(1134, 444)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MonitorPopover::placement(c.anchor, size, screen), c.expected) << c.what;
    // A screen narrower than the popover keeps its left edge visible.
    EXPECT_EQ(MonitorPopover::placement(QRect(100, 0, 10, 10), size, QRect(0, 0, 200, 900)).x(), 6);
}

TEST(MonitorTrayPopover, SecondClickOnTheIconClosesIt)
{
    PopoverRig rig;
    QPointer<MonitorPopover> popover = rig.open();
    ASSERT_TRUE(popover);
    // A Trigger activation while the popover is open closes it.
    emit rig.item->trayIcon().activated(QSystemTrayIcon::Trigger);
    flushDeletes();
    EXPECT_TRUE(popover.isNull());
    // The same click reported again right after closing (XEmbed trays) does not reopen it.
    emit rig.item->trayIcon().activated(QSystemTrayIcon::Trigger);
    EXPECT_FALSE(rig.item->popover());
    // With the window set to 0, the next activation opens the popover again.
    rig.item->setClosingClickWindow(0);
    emit rig.item->trayIcon().activated(QSystemTrayIcon::Context);
    EXPECT_TRUE(rig.item->popover());
}
