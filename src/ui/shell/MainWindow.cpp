/*
 * Hosts the sidebar and the detail router in a content widget, with an optional notice line above
 * them. The whole content widget is rebuilt when the language changes or when the notice changes.
 * keepPlacementIn ties the window to a preferences store: it restores the geometry at once, saves
 * the selected destination on every navigation change, and saves the geometry on close or on
 * savePlacement. The platform's quit shortcut is attached to the window itself.
 */
#include "ui/shell/MainWindow.h"

#include "core/common/L10n.h"
#include "core/common/NavigationState.h"
#include "core/settings/AppConfiguration.h"
#include "ui/shell/DetailRouter.h"
#include "ui/shell/SidebarView.h"
#include "ui/shell/WindowPlacement.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace norv {

namespace {
// Sidebar widths in pixels.
constexpr int kSidebarMinWidth = 220;
constexpr int kSidebarIdealWidth = 250;
constexpr int kSidebarMaxWidth = 300;
} // namespace

MainWindow::MainWindow(AppConfiguration &config, NavigationState &navigation, ScreenFactory factory,
                       QWidget *parent)
    : QMainWindow(parent)
    , m_config(config)
    , m_navigation(navigation)
    , m_factory(std::move(factory))
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Norv"));
    setMinimumSize(kMinimumSize);
    // A first start, where the screen has room for it.
    QSize initial(1180, 760);
    // Starts at 1180×760, shrunk to the primary screen's available area and then grown back to at
    // least kMinimumSize. A 1024×600 area gives 1024×600, and a 700×500 area gives 800×560.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        initial = initial.boundedTo(screen->availableSize());
    resize(initial.expandedTo(kMinimumSize));
    // The content is built once here and again on each language change.
    rebuildContent();
    connect(&m_config, &AppConfiguration::languageChanged, this, &MainWindow::rebuildContent);

    // Quitting is also in the tray popover, but a desktop may have no tray host: Ctrl+Q always
    // works from the window (the termination steps run on the way out).
    auto *quit = new QAction(this);
    quit->setObjectName(QStringLiteral("quitAction"));
    quit->setShortcut(QKeySequence::Quit);
    // Qt::WindowShortcut lets the shortcut work anywhere in this window, not only in one focused
    // widget.
    quit->setShortcutContext(Qt::WindowShortcut);
    connect(quit, &QAction::triggered, this, [] { QCoreApplication::quit(); });
    addAction(quit);
}

void MainWindow::setNotice(const QString &key, const QVariantList &arguments)
{
    // Setting the same notice again does nothing, which spares a rebuild of every screen.
    if (key == m_noticeKey && arguments == m_noticeArguments)
        return;
    m_noticeKey = key;
    m_noticeArguments = arguments;
    rebuildContent();
}

void MainWindow::keepPlacementIn(PreferencesStore &store)
{
    m_placementStore = &store;
    // The geometry is restored at once; after that, the destination is saved on every selection
    // change.
    WindowPlacement::restoreGeometry(*this, store);
    connect(&m_navigation, &NavigationState::selectionChanged, this,
            [this](NorvDestination destination) {
                if (m_placementStore)
                    WindowPlacement::saveDestination(destination, *m_placementStore);
            });
}

void MainWindow::savePlacement()
{
    if (m_placementStore)
        WindowPlacement::saveGeometry(*this, *m_placementStore);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    savePlacement();
    QMainWindow::closeEvent(event);
}

void MainWindow::rebuildContent()
{
    // The locale follows the configured language, so every text built below is read in it.
    const QLocale locale = norv::locale(m_config.language());
    setLocale(locale);

    auto *content = new QWidget(this);
    content->setObjectName(QStringLiteral("contentView"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (!m_noticeKey.isEmpty()) {
        auto *notice =
            new QLabel(L10n::format(L10n::tr(m_noticeKey, locale), m_noticeArguments), content);
        notice->setObjectName(QStringLiteral("notice"));
        notice->setTextFormat(Qt::PlainText);
        notice->setWordWrap(true);
        notice->setContentsMargins(12, 8, 12, 8);
        notice->setStyleSheet(QStringLiteral("background: #fff3cd; color: #664d03;"));
        column->addWidget(notice);
    }
    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    column->addLayout(layout, 1);

    // A new sidebar and router are made each time, and m_sidebar and m_router point at the newest
    // ones.
    m_sidebar = new SidebarView(m_navigation, locale, content);
    m_sidebar->setMinimumWidth(kSidebarMinWidth);
    m_sidebar->setMaximumWidth(kSidebarMaxWidth);
    m_sidebar->setFixedWidth(kSidebarIdealWidth);
    layout->addWidget(m_sidebar);

    m_router = new DetailRouter(m_navigation, m_factory, locale, content);
    layout->addWidget(m_router, 1);

    // Replacing the central widget deletes the old content with every screen in it.
    setCentralWidget(content);
    // Focus starts in the sidebar after every rebuild.
    m_sidebar->setFocus();
    Q_EMIT contentRebuilt();
}

} // namespace norv
