/*
 * Maps each nook section to its icon symbol name and its localization key. The key is built from
 * the raw value that toString gives.
 */
#include "core/island/data/IslandNookSection.h"

namespace norv {

namespace islandNookSection {

QString systemImage(IslandNookSection section)
{
    switch (section) {
    case IslandNookSection::music:
        return QStringLiteral("play.fill");
    case IslandNookSection::monitor:
        return QStringLiteral("waveform.path.ecg");
    case IslandNookSection::focus:
        return QStringLiteral("timer");
    case IslandNookSection::calendar:
        return QStringLiteral("calendar");
    case IslandNookSection::tasks:
        return QStringLiteral("checklist");
    }
    // Only reached by a value outside the listed sections, which gives an empty name.
    return {};
}

QString localizationKey(IslandNookSection section)
{
    return QStringLiteral("island.nook.section.") + toString(section);
}

} // namespace islandNookSection

} // namespace norv
