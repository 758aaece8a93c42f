#pragma once

#include "core/common/NorvDestination.h"
#include "core/shortcuts/ShortcutAction.h"

#include <QObject>

#include <functional>

class QWidget;

namespace norv {

class GlobalShortcutManager;
class NavigationState;

/**
 * Turns announced shortcuts into their effects: toggling and showing the main window, opening a
 * tool, starting a cleaner scan and toggling the monitor side panel. The two island actions are
 * left to the island, which listens to the manager itself.
 *
 * Windows are the application's top-level widgets that can become the main window: normal
 * windows (not tool panels, popups or unmanaged overlays). Main thread.
 */
class NorvShortcutRouter : public QObject
{
    Q_OBJECT

public:
    /** The services that own the effects; an unset one makes its action do nothing. */
    struct Collaborators
    {
        /** Starts a scan of all seven cleaner categories; false when the cleaner refused it
         *  (a clean is running). */
        std::function<bool()> startCleanerScan;
        /** Shows the monitor side panel when hidden, hides it when shown. */
        std::function<void()> toggleMonitorSidebar;
    };

    /** Listens to the manager's announcements; each is handled on a later turn of the loop. */
    NorvShortcutRouter(GlobalShortcutManager &manager, NavigationState &navigation,
                       Collaborators collaborators = {}, QObject *parent = nullptr);

    void setCollaborators(Collaborators collaborators);

    /** Performs the action. */
    void handle(ShortcutAction action);

    /** Whether a top-level widget counts as a window the router shows and hides. */
    static bool canBecomeMainWindow(const QWidget *window);

Q_SIGNALS:
    /** handle() finished its immediate part of the action. */
    void handled(norv::ShortcutAction action);
    /** The cleaner scan a shortcut asked for started, or was refused (a clean is running). */
    void cleanerScanRequested(bool started);

private:
    void selectAndShow(NorvDestination destination);
    void showMainWindow();
    void toggleMainWindow();

    NavigationState &m_navigation;
    Collaborators m_collaborators;
};

} // namespace norv
