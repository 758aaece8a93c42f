/*
 * Holds the last detected notch layout and derives metrics from it, falling back to the draft
 * settings so views have sizes before placement.
 */
#include "core/island/IslandPanelState.h"

namespace norv {

IslandPanelState::IslandPanelState(std::function<DynamicIslandSettingsSnapshot()> draftSettings,
                                   QObject *parent)
    : QObject(parent)
    , m_draftSettings(std::move(draftSettings))
{}

void IslandPanelState::setLayout(std::optional<NotchLayout> layout)
{
    if (layout == m_layout)
        return;
    m_layout = std::move(layout);
    emit layoutChanged();
}

IslandLayoutMetrics IslandPanelState::metrics() const
{
    if (m_layout)
        return IslandLayoutMetrics::fromLayout(*m_layout);
    // The draft is read again on every call made without a layout, and no signal announces draft
    // edits.
    return IslandLayoutMetrics::preview(m_draftSettings());
}

} // namespace norv
