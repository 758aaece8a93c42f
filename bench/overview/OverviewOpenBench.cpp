// Opens the overview page as a window, from construction until its first paint has finished,
// on the live machine's figures, and next to it a page of plain Qt widgets with as many labels,
// bars, buttons and check boxes as the overview holds. Runs are interleaved; medians and their
// ratio are printed.
//
//   norv_bench_overview [--runs 40]

#include "core/base/TimerScheduler.h"
#include "core/monitor/SystemMonitorService.h"
#include "core/overview/ModuleStates.h"
#include "core/settings/AppConfiguration.h"
#include "core/settings/DynamicIslandConfiguration.h"
#include "core/settings/PreferencesStore.h"
#include "platform/linux/common/LinuxMachineFacts.h"
#include "platform/linux/monitor/HwmonSensors.h"
#include "platform/linux/monitor/LinuxMonitorReader.h"
#include "ui/common/charts/LineChart.h"
#include "ui/monitor/charts/UsageBar.h"
#include "ui/overview/OverviewView.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace norv;

namespace {

/** Notes when any widget of `window` receives its first paint. */
class PaintWatch : public QObject
{
public:
    QWidget *window = nullptr;
    bool painted = false;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!painted && event->type() == QEvent::Paint) {
            auto *widget = qobject_cast<QWidget *>(watched);
            if (widget && window && widget->window() == window)
                painted = true;
        }
        return false;
    }
};

struct Counts
{
    int labels = 0;
    int bars = 0;
    int buttons = 0;
    int checks = 0;
};

Counts countWidgets(QWidget *page)
{
    Counts counts;
    counts.labels = int(page->findChildren<QLabel *>().size());
    counts.bars =
        int(page->findChildren<UsageBar *>().size() + page->findChildren<LineChart *>().size());
    counts.buttons = int(page->findChildren<QPushButton *>().size());
    counts.checks = int(page->findChildren<QCheckBox *>().size());
    return counts;
}

QWidget *plainPage(const Counts &counts)
{
    auto *window = new QWidget;
    auto *outer = new QVBoxLayout(window);
    auto *scroll = new QScrollArea(window);
    scroll->setWidgetResizable(true);
    outer->addWidget(scroll);
    auto *page = new QWidget(scroll);
    auto *column = new QVBoxLayout(page);
    for (int i = 0; i < counts.labels; ++i)
        column->addWidget(new QLabel(QStringLiteral("Label %1").arg(i), page));
    for (int i = 0; i < counts.bars; ++i) {
        auto *bar = new QProgressBar(page);
        bar->setValue(40);
        column->addWidget(bar);
    }
    for (int i = 0; i < counts.buttons; ++i)
        column->addWidget(new QPushButton(QStringLiteral("Button %1").arg(i), page));
    for (int i = 0; i < counts.checks; ++i)
        column->addWidget(new QCheckBox(page));
    scroll->setWidget(page);
    return window;
}

/** Milliseconds from calling `make` until the first paint of the window it returns is done. */
double openOnce(PaintWatch &watch, const std::function<QWidget *()> &make)
{
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<QWidget> window(make());
    watch.window = window.get();
    watch.painted = false;
    window->resize(900, 900);
    window->show();
    // Every widget of a window paints within one backing-store sync, so once the event that
    // carried the first paint has been handled, the whole first frame is drawn.
    while (!watch.painted)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    watch.window = nullptr;
    window.reset();
    QCoreApplication::processEvents();
    return ms;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    int runs = 40;
    const QStringList args = app.arguments();
    if (const qsizetype i = args.indexOf(QStringLiteral("--runs")); i >= 0 && i + 1 < args.size())
        runs = std::max(1, args.at(i + 1).toInt());

    auto store = PreferencesStore::inMemory();
    DynamicIslandConfiguration island(*store);
    AppConfiguration config(*store, [&island]() -> DynamicIslandConfiguration & { return island; });
    LinuxMonitorReader reader;
    HwmonSensors smc(QStringLiteral("/"), *store);
    SystemMonitorService monitor(reader, smc, TimerScheduler::mainThread());
    // A few samples so the CPU card has a line to draw, as on a running machine.
    for (int i = 0; i < 3; ++i) {
        QThread::msleep(100);
        monitor.refresh();
    }

    ModuleStates states(config, island, &monitor, nullptr, {});

    const auto overview = [&]() -> QWidget * {
        OverviewView::Services services;
        services.monitor = &monitor;
        services.states = &states;
        services.machineSummary = [] { return LinuxMachineFacts::currentSummary(); };
        return new OverviewView(
            std::move(services), [](NorvDestination) {}, QLocale(QStringLiteral("en_US")));
    };

    Counts counts;
    {
        std::unique_ptr<QWidget> probe(overview());
        counts = countWidgets(probe.get());
    }
    const auto plain = [&counts]() -> QWidget * { return plainPage(counts); };

    PaintWatch watch;
    app.installEventFilter(&watch);
    // Warm-up: fonts, styles and the string tables are loaded once per process.
    openOnce(watch, overview);
    openOnce(watch, plain);

    std::vector<double> overviewMs, plainMs;
    for (int i = 0; i < runs; ++i) {
        overviewMs.push_back(openOnce(watch, overview));
        plainMs.push_back(openOnce(watch, plain));
    }
    const double o = median(overviewMs);
    const double p = median(plainMs);
    std::printf("platform: %s, runs: %d\n", qPrintable(QGuiApplication::platformName()), runs);
    std::printf("plain page: %d labels, %d bars, %d buttons, %d check boxes\n", counts.labels,
                counts.bars, counts.buttons, counts.checks);
    std::printf("open overview (construction to first paint): median %.2f ms\n", o);
    std::printf("open plain page of the same widgets:          median %.2f ms\n", p);
    std::printf("ratio overview / plain page: %.2fx (target at most 1.5x)\n", p > 0 ? o / p : 0.0);
    return 0;
}
