#pragma once

#include "core/island/IslandScreen.h"

#include <QList>

#include <functional>

namespace norv {

/**
 * The connected screens as the island's geometry sees them: each QScreen's description (see
 * ScreenList) in Qt global coordinates, the top panel being the band between the screen's top and
 * its available top, with the top safe-area inset the given function reports (the app hands in
 * the Linux notch detector). Main thread.
 */
class IslandScreenReader
{
public:
    using TopInset = std::function<double(const ScreenDescription &)>;

    /** Every connected screen, in the platform's order; no screen gives an empty list. */
    static QList<IslandScreen> current(const TopInset &topInset = {});
};

} // namespace norv
