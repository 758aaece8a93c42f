/*
 * Holds the selected destination and emits selectionChanged only when the selection actually
 * changes.
 */
#include "core/common/NavigationState.h"

namespace norv {

NavigationState::NavigationState(QObject *parent)
    : QObject(parent)
{}

void NavigationState::setSelection(NorvDestination destination)
{
    if (m_selection == destination)
        return;
    m_selection = destination;
    Q_EMIT selectionChanged(destination);
}

} // namespace norv
