#pragma once

#include "app/AppDelegate.h"
#include "app/AppServices.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QApplication;

namespace norv {

class DesktopColorSchemeWatcher;
class MainWindow;
class MonitorTrayItem;
class SingleInstance;
class QtTranslations;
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
    /** Start without the main window: the tray item and the island only (login autostart). */
    bool hidden = false;
    /** The screen the main window opens on (and is brought forward with). */
    std::optional<NorvDestination> destination;
    /** The claimed single instance whose hand-overs bring the window forward; owned by main. */
    SingleInstance *singleInstance = nullptr;
};

/**
 * The application: owns the services (AppServices), then the desktop's colour scheme and the
 * theme that follows it, the main window, the tray item and the signal bridge, and drives the
 * delegate. The main window is shown on the services' first tier; the rest of the services, the
 * tray and the launch steps follow once its first frame is painted.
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
    AppServices &services() { return m_services; }

private:
    /** `keepPlacement`: restore the window's place and row from the store and keep them. */
    void createMainWindow(bool keepPlacement);
    void showStoreProblem();
    void createTrayItem();
    /** Calls `painted` on a later turn of the event loop once the main window has painted. */
    void watchFirstPaint(std::function<void()> painted);
    /** The tray, the services the first frame did not need and the launch steps. */
    void finishLaunching();
    void scheduleScreenshot(const QString &path);
    /** Once the main window is closed while Norv runs on without a tray to come back through,
     *  a desktop notification says how to come back; once per configuration, remembered. */
    void watchCloseWithoutTray();
    void explainComingBackWithoutTray();

    QApplication &m_app;
    AppServices m_services;
    AppDelegate m_delegate;
    bool m_launched = false;
    std::unique_ptr<DesktopColorSchemeWatcher> m_desktopColorScheme;
    std::unique_ptr<ThemeController> m_theme;
    std::unique_ptr<QtTranslations> m_qtTranslations;
    std::unique_ptr<MainWindow> m_mainWindow;
    std::unique_ptr<MonitorTrayItem> m_tray;
    std::unique_ptr<UnixSignalBridge> m_signals;
};

} // namespace norv
