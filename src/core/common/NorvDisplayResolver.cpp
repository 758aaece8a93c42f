/*
 * Picks a screen index from a display mode, an optional stored id and a list of plain screen
 * values, trying preferences in a fixed order and falling back step by step. resolvedScreen turns
 * that index into the screen itself, and availableScreens flattens the list into picker rows.
 * Every helper scans in list order and takes the first match, so with two primaries or two
 * built-in screens the earlier one wins. No state is kept between calls.
 */
#include "core/common/NorvDisplayResolver.h"

namespace norv {

namespace {

// A linear scan that returns the index of the first screen pred accepts, or none for an empty list
// or no match.
template <typename Pred>
std::optional<qsizetype> firstIndex(const QList<ScreenDescription> &screens, Pred pred)
{
    for (qsizetype i = 0; i < screens.size(); ++i) {
        if (pred(screens.at(i)))
            return i;
    }
    return std::nullopt;
}

std::optional<qsizetype> firstScreen(const QList<ScreenDescription> &screens)
{
    // The last resort of the builtIn and mainDisplay modes: index 0 whenever any screen exists, so
    // those modes yield none only for an empty list.
    return screens.isEmpty() ? std::nullopt : std::optional<qsizetype>(0);
}

} // namespace

std::optional<qsizetype>
NorvDisplayResolver::builtInScreenIndex(const QList<ScreenDescription> &screens)
{
    return firstIndex(screens, [](const ScreenDescription &s) { return s.builtIn; });
}

std::optional<qsizetype>
NorvDisplayResolver::mainScreenIndex(const QList<ScreenDescription> &screens)
{
    return firstIndex(screens, [](const ScreenDescription &s) { return s.primary; });
}

std::optional<qsizetype>
NorvDisplayResolver::resolvedScreenIndex(IslandDisplayMode mode, std::optional<quint32> displayID,
                                         bool fallbackBuiltIn,
                                         const QList<ScreenDescription> &screens)
{
    switch (mode) {
    case IslandDisplayMode::builtIn:
        if (const auto index = builtInScreenIndex(screens))
            return index;
        if (const auto index = mainScreenIndex(screens))
            return index;
        return firstScreen(screens);
    case IslandDisplayMode::mainDisplay:
        if (const auto index = mainScreenIndex(screens))
            return index;
        return firstScreen(screens);
    case IslandDisplayMode::specific:
        break;
    }

    // Specific mode. Example: stored id 7 is not connected, fallbackBuiltIn is true, and screens
    // are [DP-1 primary, eDP-1 built-in]; the id scan fails, the built-in scan gives 1; with
    // fallbackBuiltIn false the result is 0, the primary.
    if (displayID) {
        const quint32 wanted = *displayID;
        if (const auto index = firstIndex(
                screens, [wanted](const ScreenDescription &s) { return s.id == wanted; }))
            return index;
    }
    if (fallbackBuiltIn) {
        if (const auto index = builtInScreenIndex(screens))
            return index;
    }
    // Unlike the other modes there is no first-screen step: with no primary screen this returns
    // none even when screens exist.
    return mainScreenIndex(screens);
}

std::optional<ScreenDescription>
NorvDisplayResolver::resolvedScreen(IslandDisplayMode mode, std::optional<quint32> displayID,
                                    bool fallbackBuiltIn, const QList<ScreenDescription> &screens)
{
    const auto index = resolvedScreenIndex(mode, displayID, fallbackBuiltIn, screens);
    if (!index)
        return std::nullopt;
    // The index always lies inside screens, because every path takes it from a scan of this same
    // list.
    return screens.at(*index);
}

QList<ScreenListEntry>
NorvDisplayResolver::availableScreens(const QList<ScreenDescription> &screens)
{
    QList<ScreenListEntry> entries;
    entries.reserve(screens.size());
    // Keeps the input order and every entry, so two outputs with the same name would show the same
    // id twice.
    for (const ScreenDescription &screen : screens)
        entries.append({screen.id, screen.name, screen.builtIn});
    return entries;
}

} // namespace norv
