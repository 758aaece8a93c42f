#pragma once

#include "core/island/presentation/CompactFocus.h"
#include "core/island/presentation/IslandCompactWidgetText.h"
#include "core/island/presentation/IslandFocusCompactCapsule.h"

#include <QList>
#include <QLocale>
#include <QString>

#include <optional>

namespace norv {

/** What the idle pill draws for its compact focus; fields unused by a focus stay empty. */
struct IslandPillContent
{
    CompactFocus focus;

    /** systemActivity: the activity's symbol and title; restCapsule: "starred". */
    QString leadingSymbol;
    double leadingOpacity = 1;
    QString title;
    /** restCapsule: "view-more". */
    QString trailingSymbol;
    double trailingOpacity = 1;

    /** media, focusAndMedia: the album-art thumbnail, 28 points on a notch, else 24. */
    bool showsArtwork = false;
    double artworkSide = 0;
    /** media: the album waveform, moving while playing. */
    bool showsWaveform = false;
    bool waveformActive = false;

    /** focus, focusAndMedia: none when no remaining time is set. */
    std::optional<IslandFocusCompactCapsule> capsule;

    /** metrics: the ordered compact widgets that have something to show. */
    QList<IslandCompactWidgetText> widgets;
    /** metrics without widgets: the empty strip's accessible name. */
    QString accessibleName;

    bool operator==(const IslandPillContent &) const = default;

    static IslandPillContent of(const IslandCompactInput &input, const QLocale &locale);
    /** The same for a focus already chosen. */
    static IslandPillContent of(const CompactFocus &focus, const IslandCompactInput &input,
                                const QLocale &locale);
};

} // namespace norv
