#pragma once

#include "ui/monitor/tray/TrayActions.h"

#include <QLocale>
#include <QWidget>

class QLabel;
class QAbstractButton;
class QVBoxLayout;

namespace norv {

class LineChart;
class SystemMonitorService;

/**
 * The tray's popover: a 300-point frameless popup with the monitor's figures (CPU and memory with
 * 40-point history charts, disk, and the temperature when one is known), the rows that open the
 * main window (as it was, at the overview, the cleaner or the monitor) and the quit row. Every
 * row runs its action and then closes the popover; the popover deletes itself when closed and
 * restarts the sampler when it appears. Figures follow every new dashboard while it is open.
 *
 * Children carry object names for tests and accessibility: the rows are named after their text
 * keys ("menubar.open", "nav.overview", "nav.smartCleaner", "nav.systemMonitor",
 * "menubar.quit"), the values "<metric key>.value" and the charts "<metric key>.chart".
 */
class MonitorPopover : public QWidget
{
    Q_OBJECT

public:
    static constexpr int popoverWidth = 300;
    /** Height of the CPU and memory history charts. */
    static constexpr int chartHeight = 40;
    /** Distance kept from the tray icon and from the screen's edges. */
    static constexpr int margin = 6;

    MonitorPopover(SystemMonitorService &monitor, const QLocale &locale, TrayActions actions,
                   QWidget *parent = nullptr);

    /**
     * Where the popover's top-left goes for an icon at `anchor` (global coordinates): centred
     * under the icon when it sits in the top half of `available` (the screen's usable area),
     * above it otherwise, always kept inside `available`.
     */
    static QPoint placement(const QRect &anchor, const QSize &size, const QRect &available);

    /** Places the popover next to `anchor` on the screen that holds it, and shows it. */
    void popUp(const QRect &anchor);

    /** The row named after a text key, or null. */
    QAbstractButton *row(const QString &key) const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct MetricLine
    {
        QWidget *container = nullptr;
        QLabel *value = nullptr;
        LineChart *chart = nullptr;
    };

    MetricLine addMetric(QVBoxLayout *layout, const QString &key, bool withChart);
    QAbstractButton *addRow(QVBoxLayout *layout, const QString &key, const QString &icon,
                            bool destructive, std::function<void()> action);
    void refresh();
    void runAndClose(const std::function<void()> &action);

    SystemMonitorService &m_monitor;
    QLocale m_locale;
    TrayActions m_actions;
    MetricLine m_cpu;
    MetricLine m_memory;
    MetricLine m_disk;
    MetricLine m_temperature;
};

} // namespace norv
