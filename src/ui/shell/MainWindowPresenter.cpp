/*
 * Brings an existing main window forward, first switching its destination if one is given, and
 * emits openMainWindowRequested when no main window can be used.
 */
#include "ui/shell/MainWindowPresenter.h"

#include "core/common/NavigationState.h"

#include <QApplication>
#include <QMainWindow>

namespace norv {

MainWindowPresenter::MainWindowPresenter(NavigationState &navigation, QObject *parent)
    : QObject(parent)
    , m_navigation(navigation)
{}

void MainWindowPresenter::open(std::optional<NorvDestination> destination)
{
    // Skipped when the given destination is already selected.
    if (destination && *destination != m_navigation.selection())
        m_navigation.setSelection(*destination);

    // A closed main window is only hidden, so it can still be brought back here.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        // Hidden main windows qualify; only minimized ones are passed over.
        if (qobject_cast<QMainWindow *>(window) && !window->isMinimized()) {
            window->show();
            window->raise();
            window->activateWindow();
            return;
        }
    }

    Q_EMIT openMainWindowRequested();
    // Uses the window list taken before the signal was emitted.
    for (QWidget *window : windows) {
        if (window->isVisible() && !window->isMinimized())
            window->raise();
    }
}

} // namespace norv
