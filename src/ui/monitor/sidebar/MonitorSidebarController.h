#pragma once

#include "core/settings/SettingsEnums.h"
#include "ui/monitor/sidebar/MonitorSidebarView.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <optional>

class QScreen;

namespace norv {

class AppConfiguration;
class SystemMonitorService;

/**
 * Owns the monitor side panel: a frameless tool window along the left or right edge of the
 * configured screen that never takes the keyboard focus, created by the first show() and kept
 * until stop(). Places and sizes it from the configuration (width clamped to 220..420 points, 8
 * points from the chosen edge, 20 from the top and bottom of the screen's usable area) and
 * places it again when the screens change while the panel is enabled. Whether the panel stays
 * above other windows (the "sidebar.monitor.pinned" setting) is chosen when it is created.
 * Main thread.
 */
class MonitorSidebarController : public QObject
{
    Q_OBJECT

public:
    static constexpr int minimumWidth = 220;
    static constexpr int maximumWidth = 420;
    static constexpr int edgeMargin = 8;
    static constexpr int verticalMargin = 20;

    struct Options
    {
        /** The usable area of the screen to dock on, or none when there is no screen. By
         *  default the configured screen (display mode and id) through the display resolver,
         *  falling back to the built-in screen. */
        std::function<std::optional<QRect>()> visibleFrame;
        /** Called with each new panel before it is first shown, for window-system hints Qt has
         *  no flag for (on X11: every desktop, no taskbar entry). */
        std::function<void(QWidget *panel)> preparePanel;
    };

    MonitorSidebarController(AppConfiguration &config, SystemMonitorService &monitor,
                             Options options = {}, QObject *parent = nullptr);
    ~MonitorSidebarController() override;

    /** The panel exists and is shown. */
    bool isVisible() const;
    /** Places and shows the panel, creating it first when there is none. No screen: nothing. */
    void show();
    /** Hides the panel if there is one; it is kept for the next show(). */
    void hide();
    /** show() when there is no panel or it is hidden, else hide(). */
    void toggle();
    /** show() when the panel is enabled in the settings, else hide(). */
    void applyConfiguration();
    /** Places the panel again (show()) when one exists and the panel is enabled. */
    void reposition();
    /** Closes the panel and drops it; a later show() creates a new one. */
    void stop();

    /** The screens changed: a panel that exists while the panel is enabled is shown again,
     *  on the (possibly different) screen. Called once per event-loop turn of screen changes. */
    void screenParametersChanged();

    /** The panel window, or null before the first show() and after stop(). */
    QWidget *panel() const { return m_panel; }
    MonitorSidebarView *view() const { return m_view; }

    /** The configured width lowered to 420, then raised to 220, rounded to whole points. */
    static int clampedWidth(double configured);
    /** The panel's frame in a usable area (Qt coordinates, y down). */
    static QRect panelFrame(const QRect &visibleFrame, double configuredWidth,
                            MonitorSidebarEdge edge);

private:
    void createPanel(const QRect &frame);
    void watchScreen(QScreen *screen);
    void scheduleScreenCheck();
    std::optional<QRect> resolveVisibleFrame() const;

    AppConfiguration &m_config;
    SystemMonitorService &m_monitor;
    Options m_options;
    QPointer<QWidget> m_panel;
    QPointer<MonitorSidebarView> m_view;
    bool m_screenCheckQueued = false;
};

} // namespace norv
