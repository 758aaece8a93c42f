#pragma once

#include "core/common/ScreenDescription.h"
#include "core/settings/SettingsEnums.h"

#include <QList>
#include <QString>

#include <optional>

namespace norv {

/** One row of the screen picker: the id stored in settings, the shown name, built-in flag. */
struct ScreenListEntry
{
    quint32 id = 0;
    QString name;
    bool builtIn = false;

    friend bool operator==(const ScreenListEntry &, const ScreenListEntry &) = default;
};

/**
 * Chooses the screen for a floating panel (the island, the monitor side panel) from a display
 * mode and an optional display id. Works on the screens in the window system's order; pure, so
 * any thread, although callers use it on the main thread.
 */
class NorvDisplayResolver
{
public:
    /**
     * Index into `screens` of the chosen screen, or none when there is no screen to use.
     *  - builtIn: the built-in screen, else the primary, else the first.
     *  - mainDisplay: the primary, else the first.
     *  - specific: the first screen with `displayID`; when there is no id or no such screen, the
     *    built-in screen if `fallbackBuiltIn` and there is one, else the primary (possibly none).
     */
    static std::optional<qsizetype> resolvedScreenIndex(IslandDisplayMode mode,
                                                        std::optional<quint32> displayID,
                                                        bool fallbackBuiltIn,
                                                        const QList<ScreenDescription> &screens);

    /** The screen at resolvedScreenIndex. */
    static std::optional<ScreenDescription> resolvedScreen(IslandDisplayMode mode,
                                                           std::optional<quint32> displayID,
                                                           bool fallbackBuiltIn,
                                                           const QList<ScreenDescription> &screens);

    /** One entry per screen, in the given order. */
    static QList<ScreenListEntry> availableScreens(const QList<ScreenDescription> &screens);

    /** The id a screen is stored under in settings. */
    static quint32 displayID(const ScreenDescription &screen) { return screen.id; }

    /** First built-in screen in order, if any. */
    static std::optional<qsizetype> builtInScreenIndex(const QList<ScreenDescription> &screens);
    /** The primary screen, if any screen is marked primary. */
    static std::optional<qsizetype> mainScreenIndex(const QList<ScreenDescription> &screens);
};

} // namespace norv
