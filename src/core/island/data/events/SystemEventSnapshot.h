#pragma once

#include "core/island/data/events/IslandActivity.h"

#include <QList>

#include <optional>

namespace norv {

/** What the island views draw from the activity store; compared field by field. */
struct SystemEventSnapshot
{
    bool microphoneActive = false;
    bool cameraActive = false;
    /** The persistent activities in their stored order. */
    QList<IslandActivity> activities;
    std::optional<IslandActivity> transient;

    /** false, false, no activities, no banner. */
    static SystemEventSnapshot empty() { return {}; }

    friend bool operator==(const SystemEventSnapshot &, const SystemEventSnapshot &) = default;
};

} // namespace norv
