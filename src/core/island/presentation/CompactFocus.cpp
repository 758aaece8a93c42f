/*
 * Chooses what the idle pill shows from plain input values. mediaShown() decides whether media
 * owns the pill, orderedCompactWidgets() filters the enabled widgets, and choose() applies a fixed
 * priority over both.
 */
#include "core/island/presentation/CompactFocus.h"

namespace norv {

bool CompactFocus::mediaShown(const IslandCompactInput &input)
{
    if (!input.settings.eventMediaEnabled)
        return false;
    const bool hasTitle = input.title && !input.title->isEmpty();
    return input.isPlaying || hasTitle || input.hasMediaActivity;
}

QList<IslandWidgetID> CompactFocus::orderedCompactWidgets(const IslandCompactInput &input,
                                                          bool stripMusic)
{
    // When media is shown it has its own place, so the music widget is dropped from the list.
    const bool removeMusic = stripMusic || mediaShown(input);
    const bool metricsOn = input.settings.eventSystemMetricsEnabled;
    QList<IslandWidgetID> widgets;
    for (IslandWidgetID widget : islandWidget::enabledIslandWidgets(input.settings)) {
        if (removeMusic && widget == IslandWidgetID::music)
            continue;
        // With metrics off, only time, date, battery and music pass; cpu, for example, is skipped.
        if (!metricsOn && widget != IslandWidgetID::time && widget != IslandWidgetID::date &&
            widget != IslandWidgetID::battery && widget != IslandWidgetID::music)
            continue;
        widgets.append(widget);
    }
    return widgets;
}

CompactFocus CompactFocus::choose(const IslandCompactInput &input)
{
    const bool media = mediaShown(input);
    // A timer with no remaining time, or a negative one, falls through to the later cases.
    if (input.focusRunning && input.focusRemainingSeconds && *input.focusRemainingSeconds >= 0)
        return {media ? Kind::focusAndMedia : Kind::focus, std::nullopt};
    if (media)
        return {Kind::media, std::nullopt};
    if (input.dominantActivity)
        return {Kind::systemActivity, input.dominantActivity};
    // Media is already ruled out here, so music stays in the list. With metrics off, a non-empty
    // list such as [time] still gives restCapsule.
    if (!orderedCompactWidgets(input, false).isEmpty())
        return {input.settings.eventSystemMetricsEnabled ? Kind::metrics : Kind::restCapsule,
                std::nullopt};
    return {Kind::restCapsule, std::nullopt};
}

} // namespace norv
