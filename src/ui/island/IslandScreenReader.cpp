/*
 * Builds the island's screens from the current platform screen descriptions and the given
 * top-inset function.
 */
#include "ui/island/IslandScreenReader.h"

#include "ui/common/ScreenList.h"

namespace norv {

QList<IslandScreen> IslandScreenReader::current(const TopInset &topInset)
{
    return IslandScreen::fromDescriptions(ScreenList::current(), topInset);
}

} // namespace norv
