/*
 * Builds what the idle pill draws from the compact input. The first `of` picks the compact focus
 * with CompactFocus::choose and passes it to the second, which fills only the fields that focus
 * kind uses and leaves every other field at its default. The media kinds get the artwork size, the
 * focus kinds a capsule built from the remaining seconds, and metrics the texts of the ordered
 * compact widgets.
 */
#include "core/island/presentation/IslandPillContent.h"

#include "core/common/L10n.h"
#include "core/island/presentation/IslandActivityText.h"

namespace norv {

IslandPillContent IslandPillContent::of(const IslandCompactInput &input, const QLocale &locale)
{
    return of(CompactFocus::choose(input), input, locale);
}

IslandPillContent IslandPillContent::of(const CompactFocus &focus, const IslandCompactInput &input,
                                        const QLocale &locale)
{
    IslandPillContent content;
    content.focus = focus;
    // Worked out once for both artwork kinds: a notch-integrated island gets the 28-point
    // thumbnail, any other 24.
    const double artSide = input.integratesNotch ? 28 : 24;
    // Called only by the two focus kinds. Without remaining seconds it yields no capsule;
    // otherwise sessionTotal derives the total from the stored session total and the planned
    // minutes.
    const auto capsule = [&]() -> std::optional<IslandFocusCompactCapsule> {
        if (!input.focusRemainingSeconds)
            return std::nullopt;
        IslandFocusCompactCapsule c;
        c.remainingSeconds = *input.focusRemainingSeconds;
        c.totalSeconds = IslandFocusCompactCapsule::sessionTotal(input.focusSessionTotalSeconds,
                                                                 input.focusDurationMinutes);
        return c;
    };
    switch (focus.kind) {
    case CompactFocus::Kind::systemActivity:
        // A systemActivity focus without an activity leaves the symbol and title empty.
        if (focus.activity) {
            content.leadingSymbol = focus.activity->iconName;
            content.title = islandActivityText::title(*focus.activity, locale);
        }
        break;
    case CompactFocus::Kind::restCapsule:
        content.leadingSymbol = QStringLiteral("starred");
        content.leadingOpacity = 0.85;
        content.trailingSymbol = QStringLiteral("view-more");
        content.trailingOpacity = 0.75;
        break;
    case CompactFocus::Kind::media:
        content.showsArtwork = true;
        content.artworkSide = artSide;
        content.showsWaveform = true;
        content.waveformActive = input.isPlaying;
        break;
    case CompactFocus::Kind::focus:
        content.capsule = capsule();
        break;
    case CompactFocus::Kind::focusAndMedia:
        content.capsule = capsule();
        content.showsArtwork = true;
        content.artworkSide = artSide;
        break;
    case CompactFocus::Kind::metrics:
        // A widget whose text comes back empty is skipped, so the list holds only widgets with
        // something to show.
        for (IslandWidgetID widget : CompactFocus::orderedCompactWidgets(input, false)) {
            if (auto text = IslandCompactWidgetText::of(widget, input, locale))
                content.widgets.append(*text);
        }
        // The accessible name, the localized island title, is set only when no widget survived.
        if (content.widgets.isEmpty())
            content.accessibleName = L10n::tr(QStringLiteral("nav.dynamicIsland"), locale);
        break;
    }
    return content;
}

} // namespace norv
