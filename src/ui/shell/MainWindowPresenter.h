#pragma once

#include "core/common/NorvDestination.h"

#include <QObject>

#include <optional>

namespace norv {

class NavigationState;

/** Brings the main window forward, optionally switching it to a destination. Main thread. */
class MainWindowPresenter : public QObject
{
    Q_OBJECT

public:
    explicit MainWindowPresenter(NavigationState &navigation, QObject *parent = nullptr);

    /**
     * Switches to `destination` when given (no destination keeps the current one), then shows and
     * raises the first main window that is not minimized. When every main window is minimized (or
     * none exists) it emits openMainWindowRequested and raises the other visible windows;
     * minimized windows are never restored by this call.
     */
    void open(std::optional<NorvDestination> destination = std::nullopt);

Q_SIGNALS:
    /** "norv.openMainWindow": no main window could be brought forward. */
    void openMainWindowRequested();

private:
    NavigationState &m_navigation;
};

} // namespace norv
