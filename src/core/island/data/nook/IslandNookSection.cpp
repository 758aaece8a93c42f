/*
 * Maps each nook section to an icon theme name and to the key of its localized label.
 */
#include "core/island/data/nook/IslandNookSection.h"

namespace norv {

namespace islandNookSection {

QString iconName(IslandNookSection section)
{
    switch (section) {
    case IslandNookSection::music:
        return QStringLiteral("media-playback-start");
    case IslandNookSection::monitor:
        return QStringLiteral("utilities-system-monitor");
    case IslandNookSection::focus:
        return QStringLiteral("chronometer");
    case IslandNookSection::calendar:
        return QStringLiteral("x-office-calendar");
    case IslandNookSection::tasks:
        return QStringLiteral("checkbox");
    }
    // Reached only for a value outside the enumerators; it yields an empty string.
    return {};
}

QString localizationKey(IslandNookSection section)
{
    // The suffix is whatever the shared toString gives for the section.
    return QStringLiteral("island.nook.section.") + toString(section);
}

} // namespace islandNookSection

} // namespace norv
