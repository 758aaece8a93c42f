#include "app/NorvApp.h"

#include "app/AppScreens.h"
#include "app/SingleInstance.h"
#include "app/UnixSignalBridge.h"
#include "core/common/NavigationState.h"
#include "core/diagnostics/NorvLogger.h"
#include "core/monitor/SystemMonitorService.h"
#include "core/settings/AppConfiguration.h"
#include "core/settings/PreferencesStore.h"
#include "ui/common/NorvTheme.h"
#include "ui/monitor/tray/MonitorTrayItem.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/MainWindowPresenter.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>

namespace norv {

NorvApp::NorvApp(QApplication &app)
    : m_app(app)
    , m_navigation(NavigationState::shared())
    , m_config(AppConfiguration::shared())
    , m_monitor(SystemMonitorService::shared())
    , m_delegate(m_config, m_navigation)
{}

NorvApp::~NorvApp() = default;

void NorvApp::showStoreProblem()
{
    // The settings on screen may not survive this run: say so and why.
    const PreferencesStore &store = PreferencesStore::standard();
    const QVariantList arguments{store.filePath(), store.saveProblemDetail()};
    switch (store.saveProblem()) {
    case PreferencesStore::SaveProblem::none:
        return;
    case PreferencesStore::SaveProblem::readOnlyFile:
        m_mainWindow->setNotice(QStringLiteral("settings.store.readOnly"), arguments);
        return;
    default:
        m_mainWindow->setNotice(QStringLiteral("settings.store.unavailable"), arguments);
        return;
    }
}

void NorvApp::createMainWindow()
{
    m_mainWindow = std::make_unique<MainWindow>(m_config, m_navigation, appScreenFactory());
    // The presenter falls back to this when the main window is minimized or gone.
    QObject::connect(&MainWindowPresenter::shared(), &MainWindowPresenter::openMainWindowRequested,
                     m_mainWindow.get(), [this] {
                         if (!m_mainWindow->isMinimized())
                             m_mainWindow->show();
                     });
}

int NorvApp::run(const LaunchOptions &options)
{
    m_theme = std::make_unique<ThemeController>(m_app, m_config);

    QApplication::setQuitOnLastWindowClosed(
        m_delegate.applicationShouldTerminateAfterLastWindowClosed());
    QObject::connect(&m_config, &AppConfiguration::runInBackgroundChanged, &m_app, [this] {
        QApplication::setQuitOnLastWindowClosed(
            m_delegate.applicationShouldTerminateAfterLastWindowClosed());
    });
    QObject::connect(&m_app, &QCoreApplication::aboutToQuit, &m_app,
                     [this] { m_delegate.applicationWillTerminate(); });

    m_signals = std::make_unique<UnixSignalBridge>();
    QObject::connect(m_signals.get(), &UnixSignalBridge::terminationRequested, &m_app,
                     [](int signalNumber) {
                         qCInfo(NorvLogger::log(NorvLogCategory::app),
                                "Signal %d received, quitting", signalNumber);
                         QCoreApplication::quit();
                     });

    if (options.singleInstance) {
        QObject::connect(options.singleInstance, &SingleInstance::openRequested, &m_app, [] {
            qCInfo(NorvLogger::log(NorvLogCategory::app), "Open requested by another launch");
            MainWindowPresenter::shared().open(std::nullopt);
        });
    }

    createMainWindow();
    showStoreProblem();
    if (options.exitAfterFirstPaint)
        watchFirstPaint();
    if (!options.screenshotPath.isEmpty())
        scheduleScreenshot(options.screenshotPath);
    m_mainWindow->show();
    createTrayItem();

    m_delegate.applicationDidFinishLaunching();
    return m_app.exec();
}

void NorvApp::createTrayItem()
{
    // Present for the life of the process; its popover reaches the app only through these.
    TrayActions actions;
    actions.openMainWindow = [](std::optional<NorvDestination> destination) {
        MainWindowPresenter::shared().open(destination);
    };
    actions.quit = [] { QCoreApplication::quit(); };
    m_tray = std::make_unique<MonitorTrayItem>(m_monitor, m_config, std::move(actions));
}

void NorvApp::watchFirstPaint()
{
    // Any paint inside the main window means its first frame is being drawn; the quit is queued
    // so that frame is finished and flushed first.
    struct FirstPaintFilter : QObject
    {
        QWidget *window;
        bool seen = false;
        explicit FirstPaintFilter(QWidget *w)
            : window(w)
        {}
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (!seen && event->type() == QEvent::Paint) {
                auto *widget = qobject_cast<QWidget *>(watched);
                if (widget && widget->window() == window) {
                    seen = true;
                    QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
                }
            }
            return false;
        }
    };
    m_app.installEventFilter(new FirstPaintFilter(m_mainWindow.get()));
}

void NorvApp::scheduleScreenshot(const QString &path)
{
    // A moment for the launch task and the first layout passes to settle.
    QTimer::singleShot(1500, &m_app, [this, path] {
        const QString absolute = QFileInfo(path).absoluteFilePath();
        QDir().mkpath(QFileInfo(absolute).absolutePath());
        const bool saved = m_mainWindow->grab().save(absolute, "PNG");
        if (saved)
            std::printf("Screenshot saved: %s\n", qPrintable(absolute));
        else
            std::fprintf(stderr, "norv: could not save the screenshot to %s\n",
                         qPrintable(absolute));
        std::fflush(stdout);
        QCoreApplication::exit(saved ? 0 : 1);
    });
}

} // namespace norv
