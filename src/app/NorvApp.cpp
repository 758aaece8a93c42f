#include "app/NorvApp.h"

#include "app/AppScreens.h"
#include "app/QtTranslations.h"
#include "app/SingleInstance.h"
#include "app/UnixSignalBridge.h"
#include "core/base/NorvLogger.h"
#include "core/common/L10n.h"
#include "platform/linux/appearance/DesktopColorSchemeWatcher.h"
#include "platform/linux/monitor/DesktopNotifier.h"
#include "ui/common/Icons.h"
#include "ui/common/NorvTheme.h"
#include "ui/monitor/tray/MonitorTrayItem.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/WindowPlacement.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTimer>

#include <cstdio>

namespace norv {

namespace {

/** How long the launch waits for the main window's first frame before it goes on without. */
constexpr int kLaunchWithoutPaintMs = 3000;

/** Set once the notification on coming back without a tray has been shown. */
const QString kNoTrayHintShownKey = QStringLiteral("hint.noTray.shown");

} // namespace

NorvApp::NorvApp(QApplication &app)
    : m_app(app)
    , m_delegate(m_services)
{}

NorvApp::~NorvApp()
{
    // Windows first: they read the services, which go last.
    m_tray.reset();
    m_mainWindow.reset();
    m_theme.reset();
    m_desktopColorScheme.reset();
}

void NorvApp::showStoreProblem()
{
    // The settings on screen may not survive this run: say so and why.
    const PreferencesStore &store = m_services.store;
    const QVariantList arguments{store.filePath(), store.saveProblemDetail()};
    switch (store.saveProblem()) {
    case PreferencesStore::SaveProblem::none:
        return;
    case PreferencesStore::SaveProblem::readOnlyFile:
        m_mainWindow->setNotice(QStringLiteral("settings.store.readOnly"), arguments);
        m_services.diagnostics.report(DiagnosticsLevel::warning, NorvLogCategory::settings,
                                      QStringLiteral("diag.event.storeReadOnly"),
                                      {store.filePath()});
        return;
    default:
        m_mainWindow->setNotice(QStringLiteral("settings.store.unavailable"), arguments);
        m_services.diagnostics.report(DiagnosticsLevel::error, NorvLogCategory::settings,
                                      QStringLiteral("diag.event.storeUnavailable"),
                                      {store.filePath()});
        return;
    }
}

void NorvApp::createMainWindow(bool keepPlacement)
{
    // The last start's sidebar row is chosen before the window builds its first screen.
    const auto destination =
        keepPlacement ? WindowPlacement::storedDestination(m_services.store) : std::nullopt;
    if (destination)
        m_services.navigation.setSelection(*destination);
    m_mainWindow = std::make_unique<MainWindow>(m_services.config, m_services.navigation,
                                                appScreenFactory(m_services));
    if (keepPlacement)
        m_mainWindow->keepPlacementIn(m_services.store);
    // The presenter falls back to this when the main window is minimized or gone.
    QObject::connect(&m_services.presenter, &MainWindowPresenter::openMainWindowRequested,
                     m_mainWindow.get(), [this] {
                         if (!m_mainWindow->isMinimized())
                             m_mainWindow->show();
                     });
}

int NorvApp::run(const LaunchOptions &options)
{
    // Started without the one-per-user lock (no private runtime folder, or the lock could not
    // be taken): a second launch would start a second Norv. The journal has the reason.
    if (!options.standalone && !options.singleInstance) {
        m_services.diagnostics.report(DiagnosticsLevel::warning, NorvLogCategory::app,
                                      QStringLiteral("diag.event.singleInstanceOff"));
    }
    // The theme "system" follows the desktop's colour scheme; its first answer arrives
    // asynchronously, usually before the first frame. KDE's own file is a fallback for Plasma
    // only: elsewhere its watch and read would be paid for nothing (measured: about 8 ms more
    // before the process could exit, from the watch on ~/.config and the pooled read).
    const bool plasma = qEnvironmentVariable("XDG_CURRENT_DESKTOP")
                            .split(QLatin1Char(':'))
                            .contains(QStringLiteral("KDE"), Qt::CaseInsensitive);
    m_desktopColorScheme = std::make_unique<DesktopColorSchemeWatcher>(
        QDBusConnection::sessionBus(),
        plasma ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                     QStringLiteral("/kdeglobals")
               : QString());
    m_theme =
        std::make_unique<ThemeController>(m_app, m_services.config, m_desktopColorScheme.get());
    m_qtTranslations = std::make_unique<QtTranslations>(m_services.config, &m_services.diagnostics);

    QApplication::setQuitOnLastWindowClosed(
        m_delegate.applicationShouldTerminateAfterLastWindowClosed());
    QObject::connect(&m_services.config, &AppConfiguration::runInBackgroundChanged, &m_app, [this] {
        QApplication::setQuitOnLastWindowClosed(
            m_delegate.applicationShouldTerminateAfterLastWindowClosed());
    });
    QObject::connect(&m_app, &QCoreApplication::aboutToQuit, &m_app, [this] {
        // Quitting from the tray, Ctrl+Q or a signal closes no window: keep its place here.
        if (m_mainWindow)
            m_mainWindow->savePlacement();
        m_delegate.shutdown();
    });

    m_signals = std::make_unique<UnixSignalBridge>();
    QObject::connect(m_signals.get(), &UnixSignalBridge::terminationRequested, &m_app,
                     [](int signalNumber) {
                         qCInfo(NorvLogger::log(NorvLogCategory::app),
                                "Signal %d received, quitting", signalNumber);
                         QCoreApplication::quit();
                     });

    if (options.singleInstance) {
        QObject::connect(options.singleInstance, &SingleInstance::openRequested, &m_app, [this] {
            qCInfo(NorvLogger::log(NorvLogCategory::app), "Open requested by another launch");
            m_services.presenter.open(std::nullopt);
        });
        QObject::connect(options.singleInstance, &SingleInstance::openDestinationRequested, &m_app,
                         [this](const QString &name) {
                             const std::optional<NorvDestination> destination =
                                 enumFromString<NorvDestination>(name);
                             if (!destination)
                                 return;
                             qCInfo(NorvLogger::log(NorvLogCategory::app),
                                    "Open %s requested by another launch", qUtf8Printable(name));
                             m_services.presenter.open(destination);
                         });
        QObject::connect(options.singleInstance, &SingleInstance::quitRequested, &m_app, [] {
            qCInfo(NorvLogger::log(NorvLogCategory::app), "Quit requested by another launch");
            QCoreApplication::quit();
        });
    }
    m_delegate.setLaunchWindow(!options.hidden, options.destination);
    if (options.destination)
        m_services.navigation.setSelection(*options.destination);

    // The first frame needs only the window, the store, the texts and the first tier of the
    // services; everything else starts once it is painted.
    // Screenshots and benchmarks run beside the user's Norv on its settings: they open at the
    // first-start size and leave the user's window placement alone.
    createMainWindow(!options.standalone);
    showStoreProblem();
    watchCloseWithoutTray();
    if (options.hidden) {
        // No window to paint: the rest starts on the next turn of the event loop, and the main
        // window waits until it is asked for (the tray, a launcher, another launch).
        QTimer::singleShot(0, &m_app, [this] { finishLaunching(); });
        return m_app.exec();
    }
    if (options.exitAfterFirstPaint)
        watchFirstPaint([] { QCoreApplication::quit(); });
    else
        watchFirstPaint([this] { finishLaunching(); });
    // A window the desktop never lets paint (never exposed) still gets its services. A run that
    // only waits for the first frame says it never saw one and fails, rather than waiting for
    // ever.
    QTimer::singleShot(kLaunchWithoutPaintMs, &m_app, [this, options] {
        if (!options.exitAfterFirstPaint) {
            finishLaunching();
            return;
        }
        std::fprintf(stderr, "norv: no first frame was seen within %d ms\n", kLaunchWithoutPaintMs);
        QCoreApplication::exit(3);
    });
    if (!options.screenshotPath.isEmpty())
        scheduleScreenshot(options.screenshotPath);
    m_mainWindow->show();
    return m_app.exec();
}

void NorvApp::finishLaunching()
{
    if (m_launched)
        return;
    m_launched = true;
    // Rendering the icon into the window's X property takes a millisecond the first frame does
    // not need; the desktop shows the new icon as soon as it is set.
    m_mainWindow->setWindowIcon(Icons::appIcon());
    createTrayItem();
    m_delegate.start();
}

void NorvApp::createTrayItem()
{
    // Present for the life of the process; its popover reaches the app only through these.
    TrayActions actions;
    actions.openMainWindow = [this](std::optional<NorvDestination> destination) {
        m_services.presenter.open(destination);
    };
    actions.quit = [] { QCoreApplication::quit(); };
    m_tray = std::make_unique<MonitorTrayItem>(m_services.monitor, m_services.config,
                                               std::move(actions));
}

void NorvApp::watchFirstPaint(std::function<void()> painted)
{
    // Any paint inside the main window means its first frame is being drawn; `painted` is
    // queued so that frame is finished and flushed first. The filter then removes itself.
    struct FirstPaintFilter : QObject
    {
        QWidget *window;
        std::function<void()> painted;
        FirstPaintFilter(QWidget *w, std::function<void()> p)
            : window(w)
            , painted(std::move(p))
        {}
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Paint) {
                auto *widget = qobject_cast<QWidget *>(watched);
                if (widget && widget->window() == window) {
                    qApp->removeEventFilter(this);
                    QTimer::singleShot(0, qApp, std::move(painted));
                    deleteLater();
                }
            }
            return false;
        }
    };
    m_app.installEventFilter(new FirstPaintFilter(m_mainWindow.get(), std::move(painted)));
}

void NorvApp::watchCloseWithoutTray()
{
    struct CloseFilter : QObject
    {
        std::function<void()> closed;
        CloseFilter(QObject *parent, std::function<void()> c)
            : QObject(parent)
            , closed(std::move(c))
        {}
        bool eventFilter(QObject *, QEvent *event) override
        {
            // Whether the close was accepted is known once the event is handled.
            if (event->type() == QEvent::Close)
                QTimer::singleShot(0, this, closed);
            return false;
        }
    };
    m_mainWindow->installEventFilter(
        new CloseFilter(m_mainWindow.get(), [this] { explainComingBackWithoutTray(); }));
}

void NorvApp::explainComingBackWithoutTray()
{
    // Only when the window really went, Norv stays running, and nothing on the desktop leads
    // back to it.
    if (m_mainWindow->isVisible() || !m_services.config.runInBackground() ||
        QSystemTrayIcon::isSystemTrayAvailable())
        return;
    if (m_services.store.boolValue(kNoTrayHintShownKey).value_or(false))
        return;
    m_services.store.setBool(kNoTrayHintShownKey, true);
    const QLocale locale = m_services.appLocale();
    qCInfo(NorvLogger::log(NorvLogCategory::app),
           "Main window closed without a tray: explaining how to come back");
    DesktopNotifier::notify(L10n::tr(QStringLiteral("app.noTray.title"), locale),
                            L10n::tr(QStringLiteral("app.noTray.body"), locale),
                            m_services.notifications);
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
