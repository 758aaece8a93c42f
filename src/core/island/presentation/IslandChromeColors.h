#pragma once

#include "core/settings/ColorComponents.h"
#include "core/settings/DynamicIslandSettingsSnapshot.h"

namespace norv {

/** The island's three colours from a settings snapshot, sRGB at full opacity. */
struct IslandChromeColors
{
    ColorComponents background;
    ColorComponents accent;
    ColorComponents foreground{1, 1, 1};

    static IslandChromeColors from(const DynamicIslandSettingsSnapshot &snapshot)
    {
        return {snapshot.chromeColor(), snapshot.accentColor(), snapshot.foregroundColor()};
    }

    bool operator==(const IslandChromeColors &) const = default;
};

} // namespace norv
