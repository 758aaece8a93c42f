#pragma once

#include "core/island/IslandLayoutMetrics.h"
#include "core/island/NotchLayout.h"

#include <QObject>

#include <functional>
#include <optional>

namespace norv {

/**
 * The island's current placement, owned by the window controller: the layout it last detected
 * (none until the island is first placed and after it stops) and the metrics the views use.
 * Main thread.
 */
class IslandPanelState : public QObject
{
    Q_OBJECT

public:
    /** `draftSettings` returns the draft island snapshot, used while there is no layout. */
    explicit IslandPanelState(std::function<DynamicIslandSettingsSnapshot()> draftSettings,
                              QObject *parent = nullptr);

    const std::optional<NotchLayout> &layout() const { return m_layout; }
    /** Emits layoutChanged() only when the value differs. */
    void setLayout(std::optional<NotchLayout> layout);

    /** fromLayout() of the layout, or preview() of the draft settings without one. */
    IslandLayoutMetrics metrics() const;

signals:
    void layoutChanged();

private:
    std::function<DynamicIslandSettingsSnapshot()> m_draftSettings;
    std::optional<NotchLayout> m_layout;
};

} // namespace norv
