#pragma once

#include "core/island/data/events/SystemEventSnapshot.h"

#include <QObject>

namespace norv {

/** The activity snapshot the island views observe. Main thread only. */
class IslandSystemEventViewModel : public QObject
{
    Q_OBJECT

public:
    explicit IslandSystemEventViewModel(QObject *parent = nullptr);

    /** Initially SystemEventSnapshot::empty(). */
    SystemEventSnapshot snapshot() const { return m_snapshot; }
    /** Replaces the snapshot and emits snapshotChanged() only when the new one differs. */
    void setSnapshot(const SystemEventSnapshot &snapshot);

signals:
    void snapshotChanged();

private:
    SystemEventSnapshot m_snapshot;
};

} // namespace norv
