#pragma once

#include "core/common/NorvDisplayResolver.h"
#include "core/common/ScreenDescription.h"
#include "core/settings/SettingsEnums.h"

#include <QList>

#include <optional>

class QScreen;

namespace norv {

/**
 * The connected screens as ScreenDescription values, in QGuiApplication::screens() order, and
 * the way back from a resolved description to its QScreen. Main thread.
 */
class ScreenList
{
public:
    /** A screen's description: id from its output name, name from its model. */
    static ScreenDescription describe(const QScreen &screen);
    /** Every connected screen, in the platform's order. */
    static QList<ScreenDescription> current();
    /** The picker's rows for the connected screens. */
    static QList<ScreenListEntry> available();

    /** The QScreen for a display mode and stored id, or null when there is no screen. */
    static QScreen *resolvedScreen(IslandDisplayMode mode, std::optional<quint32> displayID,
                                   bool fallbackBuiltIn = true);
};

} // namespace norv
