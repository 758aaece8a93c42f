/*
 * Receives shortcut actions from GlobalShortcutManager over a queued connection and turns them
 * into window and navigation effects. Opening a tool sets the NavigationState selection and then
 * shows every top-level widget that canBecomeMainWindow accepts; the toggle hides all such widgets
 * when any is visible and not minimized, and shows them otherwise. Effects owned by other services
 * go through the optional Collaborators callbacks, and every handled action ends with the handled
 * signal.
 */
#include "ui/shortcuts/NorvShortcutRouter.h"

#include "core/base/NorvLogger.h"
#include "core/common/NavigationState.h"
#include "core/shortcuts/GlobalShortcutManager.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace norv {

NorvShortcutRouter::NorvShortcutRouter(GlobalShortcutManager &manager, NavigationState &navigation,
                                       Collaborators collaborators, QObject *parent)
    : QObject(parent)
    , m_navigation(navigation)
    , m_collaborators(std::move(collaborators))
{
    // Queued, so handle runs on a later turn of the event loop rather than inside the manager's
    // emit.
    connect(&manager, &GlobalShortcutManager::norvShortcutTriggered, this,
            &NorvShortcutRouter::handle, Qt::QueuedConnection);
}

void NorvShortcutRouter::setCollaborators(Collaborators collaborators)
{
    // Replaces both callbacks at once; a member left unset disables its action from then on.
    m_collaborators = std::move(collaborators);
}

// Every condition must hold: a top-level widget with a native window, of plain Qt::Window type,
// meant to appear on screen and not bypassing the window manager.
bool NorvShortcutRouter::canBecomeMainWindow(const QWidget *window)
{
    // The island, the side panel and the tray popup are tool windows or unmanaged overlays:
    // hiding them with the main window would take them away until a restart.
    // A widget that was never shown has no window yet, like a window the desktop never saw.
    return window && window->isWindow() && window->windowHandle() &&
           window->windowType() == Qt::Window && !window->testAttribute(Qt::WA_DontShowOnScreen) &&
           !window->windowFlags().testFlag(Qt::X11BypassWindowManagerHint);
}

void NorvShortcutRouter::handle(ShortcutAction action)
{
    qCInfo(NorvLogger::log(NorvLogCategory::app), "Shortcut %s", qUtf8Printable(toString(action)));
    switch (action) {
    case ShortcutAction::toggleApp:
        toggleMainWindow();
        break;
    case ShortcutAction::openSmartCleaner:
        selectAndShow(NorvDestination::smartCleaner);
        break;
    case ShortcutAction::startCleanerScan:
        selectAndShow(NorvDestination::smartCleaner);
        // The scan waits one more loop turn, after the cleaner screen is selected and the window
        // shown; copying the callback into the lambda means a later setCollaborators does not
        // change the scan this shortcut runs.
        if (m_collaborators.startCleanerScan) {
            QTimer::singleShot(0, this, [this, scan = m_collaborators.startCleanerScan] {
                const bool started = scan();
                if (started)
                    qCInfo(NorvLogger::log(NorvLogCategory::cleaner), "Scan started by shortcut");
                else
                    qCInfo(NorvLogger::log(NorvLogCategory::cleaner),
                           "Scan by shortcut refused: a clean is running");
                // Emitted after handled, which fires as soon as the switch below ends.
                Q_EMIT cleanerScanRequested(started);
            });
        }
        break;
    case ShortcutAction::openSystemMonitor:
        selectAndShow(NorvDestination::systemMonitor);
        break;
    case ShortcutAction::toggleMonitorSidebar:
        if (m_collaborators.toggleMonitorSidebar)
            m_collaborators.toggleMonitorSidebar();
        break;
    case ShortcutAction::toggleDynamicIsland:
    case ShortcutAction::toggleIslandExpanded:
        // The island's own controller answers these.
        break;
    case ShortcutAction::openDeviceControl:
        selectAndShow(NorvDestination::deviceControl);
        break;
    }
    Q_EMIT handled(action);
}

void NorvShortcutRouter::selectAndShow(NorvDestination destination)
{
    // Calls setSelection only when the destination differs from the current one.
    if (m_navigation.selection() != destination)
        m_navigation.setSelection(destination);
    showMainWindow();
}

void NorvShortcutRouter::showMainWindow()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (!canBecomeMainWindow(window))
            continue;
        // Clears only the minimized bit, so a window that was maximized comes back maximized.
        if (window->isMinimized())
            window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        window->show();
        window->raise();
        window->activateWindow();
    }
}

void NorvShortcutRouter::toggleMainWindow()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    bool anyVisible = false;
    // A minimized window counts as not visible, so the toggle restores it instead of hiding it.
    for (QWidget *window : windows)
        anyVisible = anyVisible ||
                     (canBecomeMainWindow(window) && window->isVisible() && !window->isMinimized());
    if (!anyVisible) {
        showMainWindow();
        return;
    }
    // Hides every candidate, visible or not, so all main windows go away together.
    for (QWidget *window : windows) {
        if (canBecomeMainWindow(window))
            window->hide();
    }
}

} // namespace norv
