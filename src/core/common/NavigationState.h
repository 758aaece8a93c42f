#pragma once

#include "core/common/NorvDestination.h"

#include <QObject>

namespace norv {

/** The destination the main window shows. The main window keeps the last one in the preferences
 *  store (WindowPlacement) and the app selects it again at the next launch. */
class NavigationState : public QObject
{
    Q_OBJECT

public:
    explicit NavigationState(QObject *parent = nullptr);

    NorvDestination selection() const { return m_selection; }
    /** Emits selectionChanged only when the destination really changes. Main thread. */
    void setSelection(NorvDestination destination);

Q_SIGNALS:
    void selectionChanged(norv::NorvDestination destination);

private:
    NorvDestination m_selection = NorvDestination::overview;
};

} // namespace norv
