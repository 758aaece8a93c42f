#pragma once

#include "app/AppDelegate.h"

#include <QString>

#include <memory>

class QApplication;

namespace norv {

class AppConfiguration;
class MainWindow;
class MonitorTrayItem;
class NavigationState;
class SingleInstance;
class SystemMonitorService;
class ThemeController;
class UnixSignalBridge;

/** How this run was asked to behave on the command line. */
struct LaunchOptions
{
    /** Save a picture of the main window here once it has settled, then quit. */
    QString screenshotPath;
    /** Quit as soon as the main window has painted its first frame (start-up benchmark). */
    bool exitAfterFirstPaint = false;
    /** Do not take the single-instance lock (screenshots and benchmarks run beside Norv). */
    bool standalone = false;
    /** The claimed single instance whose hand-overs bring the window forward; owned by main. */
    SingleInstance *singleInstance = nullptr;
};

/**
 * The application: takes the navigation state, the configuration and the monitor first, then owns
 * the main window, the theme, the single-instance socket and the signal bridge, and drives the
 * delegate.
 */
class NorvApp
{
public:
    explicit NorvApp(QApplication &app);
    ~NorvApp();

    /** Opens the main window, runs the launch steps and the event loop; returns the exit code. */
    int run(const LaunchOptions &options);

    MainWindow *mainWindow() const { return m_mainWindow.get(); }
    AppDelegate &delegate() { return m_delegate; }

private:
    void createMainWindow();
    void showStoreProblem();
    void createTrayItem();
    void watchFirstPaint();
    void scheduleScreenshot(const QString &path);

    QApplication &m_app;
    NavigationState &m_navigation;
    AppConfiguration &m_config;
    SystemMonitorService &m_monitor;
    AppDelegate m_delegate;
    std::unique_ptr<ThemeController> m_theme;
    std::unique_ptr<MainWindow> m_mainWindow;
    std::unique_ptr<MonitorTrayItem> m_tray;
    std::unique_ptr<UnixSignalBridge> m_signals;
};

} // namespace norv
