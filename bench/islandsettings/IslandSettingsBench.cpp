// Three measurements of the island settings screen, each next to a floor measured in the same
// run and printed as a ratio or a difference:
//
// 1. Opening the screen as a window, from construction until its first paint has finished, with
//    the live preview and without it (the same screen, preview slot left empty). Interleaved
//    runs; medians.
// 2. Dragging the expanded-width slider across its range with live apply on: for every value,
//    the time from the slider's change until both the preview's island and a running island
//    (a live island view in a window of its own, following the applied settings) have repainted.
//    Floor: a plain QSlider whose valueChanged sets a QLabel's text, until the label repainted.
//    Median and p95.
// 3. CPU of the process over a stretch of time with the monitor sampling every 2 s: a window
//    showing the overview page, then the same window showing a placeholder page.
//
//   norv_bench_islandsettings [--runs 30] [--seconds 60] [--cpu-only]

#include "core/base/TimerScheduler.h"
#include "core/monitor/SystemMonitorService.h"
#include "core/overview/ModuleStates.h"
#include "core/settings/AppConfiguration.h"
#include "core/settings/DynamicIslandConfiguration.h"
#include "core/settings/PreferencesStore.h"
#include "platform/linux/common/LinuxMachineFacts.h"
#include "platform/linux/monitor/HwmonSensors.h"
#include "platform/linux/monitor/LinuxMonitorReader.h"
#include "ui/island/DynamicIslandView.h"
#include "ui/islandsettings/DynamicIslandPreview.h"
#include "ui/islandsettings/DynamicIslandSettingsView.h"
#include "ui/islandsettings/IslandSettingSlider.h"
#include "ui/overview/OverviewView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <vector>

using namespace norv;

namespace {

/** Notes paints: the first one of a window, and which watched widgets painted. */
class PaintWatch : public QObject
{
public:
    QWidget *window = nullptr;
    bool painted = false;
    std::set<QObject *> watched;
    std::set<QObject *> paintedWidgets;

    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        auto *widget = qobject_cast<QWidget *>(object);
        if (!painted && widget && window && widget->window() == window)
            painted = true;
        if (watched.count(object))
            paintedWidgets.insert(object);
        return false;
    }
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    if (values.empty())
        return 0.0;
    const auto index = std::min(values.size() - 1, std::size_t(fraction * double(values.size())));
    return values[index];
}

double openOnce(PaintWatch &watch, const std::function<QWidget *()> &make)
{
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<QWidget> window(make());
    watch.window = window.get();
    watch.painted = false;
    window->resize(900, 900);
    window->show();
    while (!watch.painted)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    watch.window = nullptr;
    window.reset();
    QCoreApplication::processEvents();
    return ms;
}

/** Milliseconds from `change` until every widget in `targets` has repainted. */
double untilRepainted(PaintWatch &watch, const std::vector<QWidget *> &targets,
                      const std::function<void()> &change)
{
    QCoreApplication::processEvents();
    watch.watched = std::set<QObject *>(targets.begin(), targets.end());
    watch.paintedWidgets.clear();
    QElapsedTimer timer;
    timer.start();
    change();
    while (watch.paintedWidgets.size() < targets.size() && timer.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    watch.watched.clear();
    return ms;
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

/** Percent of one core used by the process while the event loop runs for `seconds`. */
double cpuOver(int seconds)
{
    QElapsedTimer wall;
    const double before = cpuSeconds();
    wall.start();
    // A blocking event loop: processEvents() with a time limit polls without sleeping.
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    return 100.0 * (cpuSeconds() - before) / (double(wall.nsecsElapsed()) / 1e9);
}

int intOption(const QStringList &args, const QString &name, int fallback)
{
    const qsizetype i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? std::max(1, args.at(i + 1).toInt()) : fallback;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int runs = intOption(args, QStringLiteral("--runs"), 30);
    const int seconds = intOption(args, QStringLiteral("--seconds"), 60);
    const QLocale locale(QStringLiteral("en_US"));

    auto store = PreferencesStore::inMemory();
    DynamicIslandConfiguration island(*store);
    AppConfiguration config(*store, [&island]() -> DynamicIslandConfiguration & { return island; });
    LinuxMonitorReader reader;
    HwmonSensors smc(QStringLiteral("/"), *store);
    SystemMonitorService monitor(reader, smc, TimerScheduler::mainThread());
    monitor.refresh();

    DynamicIslandViewServices liveView;
    liveView.monitor = &monitor;
    liveView.islandConfig = &island;
    liveView.locale = locale;

    const auto screen = [&](bool withPreview) {
        return [&, withPreview]() -> QWidget * {
            DynamicIslandSettingsView::Services services;
            services.island = &island;
            services.appConfig = &config;
            if (withPreview) {
                DynamicIslandPreview::Services preview;
                preview.view = liveView;
                services.preview = preview;
            }
            return new DynamicIslandSettingsView(std::move(services), locale);
        };
    };

    PaintWatch watch;
    app.installEventFilter(&watch);
    std::printf("platform: %s, runs: %d, seconds: %d\n",
                qPrintable(QGuiApplication::platformName()), runs, seconds);

    const bool cpuOnly = args.contains(QStringLiteral("--cpu-only"));
    // 1. Opening.
    if (!cpuOnly) {
        openOnce(watch, screen(true));
        openOnce(watch, screen(false));
        std::vector<double> withMs, withoutMs;
        for (int i = 0; i < runs; ++i) {
            withMs.push_back(openOnce(watch, screen(true)));
            withoutMs.push_back(openOnce(watch, screen(false)));
        }
        const double w = median(withMs);
        const double wo = median(withoutMs);
        std::printf("open island settings with preview:    median %.2f ms\n", w);
        std::printf("open island settings without preview: median %.2f ms\n", wo);
        std::printf("ratio with / without preview: %.2fx (target at most 1.5x)\n",
                    wo > 0 ? w / wo : 0);
    }
    // 2. Dragging the expanded-width slider, live apply on, preview in the expanded mode.
    if (!cpuOnly) {
        island.setLiveApplyEnabled(true);
        std::unique_ptr<QWidget> window(screen(true)());
        auto *settings = static_cast<DynamicIslandSettingsView *>(window.get());
        window->resize(900, 1000);
        window->show();
        settings->setPreviewMode(IslandPresentationMode::expanded);

        DynamicIslandViewServices running = liveView;
        running.interactive = true;
        running.mode = IslandPresentationMode::expanded;
        DynamicIslandView runningIsland(running);
        runningIsland.resize(960, 420);
        runningIsland.show();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);

        QSlider *slider = settings->slider(QStringLiteral("island.style.expandedWidth"))->slider();
        const std::vector<QWidget *> targets{settings->preview()->islandView(), &runningIsland};
        std::vector<double> dragMs;
        for (int pass = 0; pass < 3; ++pass) {
            for (int v = slider->minimum(); v <= slider->maximum(); ++v) {
                const int value = pass % 2 ? slider->maximum() - v + slider->minimum() : v;
                if (value == slider->value())
                    continue;
                dragMs.push_back(untilRepainted(watch, targets, [&] { slider->setValue(value); }));
            }
        }

        QWidget floorWindow;
        auto *layout = new QVBoxLayout(&floorWindow);
        auto *plainSlider = new QSlider(Qt::Horizontal, &floorWindow);
        plainSlider->setRange(0, 110);
        auto *label = new QLabel(QStringLiteral("0"), &floorWindow);
        layout->addWidget(plainSlider);
        layout->addWidget(label);
        QObject::connect(plainSlider, &QSlider::valueChanged, label,
                         [label](int value) { label->setText(QString::number(value)); });
        floorWindow.resize(400, 100);
        floorWindow.show();
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::vector<double> floorMs;
        for (int pass = 0; pass < 3; ++pass) {
            for (int v = 0; v <= 110; ++v) {
                const int value = pass % 2 ? 110 - v : v;
                if (value == plainSlider->value())
                    continue;
                floorMs.push_back(
                    untilRepainted(watch, {label}, [&] { plainSlider->setValue(value); }));
            }
        }
        std::printf("drag expanded width (%zu changes) to preview + running island repainted: "
                    "median %.2f ms, p95 %.2f ms (target p95 at most 16 ms)\n",
                    dragMs.size(), median(dragMs), percentile(dragMs, 0.95));
        std::printf("floor, plain QSlider -> QLabel (%zu changes): median %.2f ms, p95 %.2f ms\n",
                    floorMs.size(), median(floorMs), percentile(floorMs, 0.95));
        const double floorP95 = percentile(floorMs, 0.95);
        std::printf("ratio p95 island / floor: %.2fx\n",
                    floorP95 > 0 ? percentile(dragMs, 0.95) / floorP95 : 0);
    }

    // 3. CPU with 2-second sampling: overview page against a placeholder page.
    {
        monitor.setUpdateInterval(2.0);
        if (!args.contains(QStringLiteral("--no-sampling")))
            monitor.start();
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        window.resize(1080, 720);
        window.show();

        auto *placeholder =
            new QLabel(QStringLiteral("This tool arrives in a later version."), &window);
        layout->addWidget(placeholder);
        QCoreApplication::processEvents();
        const double placeholderCpu = cpuOver(seconds);
        delete placeholder;

        ModuleStates states(config, island, &monitor, nullptr, {});
        OverviewView::Services services;
        services.monitor = &monitor;
        services.states = &states;
        services.machineSummary = [] { return LinuxMachineFacts::currentSummary(); };
        auto *overview = new OverviewView(
            std::move(services), [](NorvDestination) {}, locale, &window);
        layout->addWidget(overview);
        overview->show();
        QCoreApplication::processEvents();
        const double overviewCpu = cpuOver(seconds);
        monitor.stop();
        std::printf("CPU over %d s, 2 s sampling, placeholder page: %.2f %%\n", seconds,
                    placeholderCpu);
        std::printf("CPU over %d s, 2 s sampling, overview page:    %.2f %%\n", seconds,
                    overviewCpu);
        std::printf("difference overview - placeholder: %+.2f points (target within 0.5)\n",
                    overviewCpu - placeholderCpu);
    }
    return 0;
}
