/*
 * Holds the latest snapshot and emits snapshotChanged only when setSnapshot receives an unequal
 * one.
 */
#include "core/island/data/events/IslandSystemEventViewModel.h"

namespace norv {

IslandSystemEventViewModel::IslandSystemEventViewModel(QObject *parent)
    : QObject(parent)
{}

void IslandSystemEventViewModel::setSnapshot(const SystemEventSnapshot &snapshot)
{
    if (snapshot == m_snapshot)
        return;
    m_snapshot = snapshot;
    emit snapshotChanged();
}

} // namespace norv
