#pragma once

#include "core/base/EnumNames.h"
#include "core/island/data/events/IslandActivity.h"
#include "core/island/presentation/IslandCompactInput.h"
#include "core/island/presentation/IslandWidgetID.h"

#include <QList>
#include <QString>

#include <optional>

namespace norv {

/** What the idle pill concentrates on. */
struct CompactFocus
{
    Q_GADGET

public:
    enum class Kind { systemActivity, restCapsule, media, focus, focusAndMedia, metrics };
    Q_ENUM(Kind)

    Kind kind = Kind::restCapsule;
    /** Set only for systemActivity. */
    std::optional<IslandActivity> activity;

    bool operator==(const CompactFocus &) const = default;

    /**
     * First match wins: a running focus timer with a remaining time of 0 or more (focusAndMedia
     * when media is shown, else focus); media when shown; the dominant non-media activity;
     * metrics when the ordered compact widgets are not empty and system metrics are on;
     * restCapsule otherwise.
     */
    static CompactFocus choose(const IslandCompactInput &input);

    /**
     * Media is shown in the pill: the media events are on and something plays, has a non-empty
     * title, or a persistent media activity exists.
     */
    static bool mediaShown(const IslandCompactInput &input);

    /**
     * The enabled widgets without music when `stripMusic` or when media is shown (the media has
     * its own place then); with system metrics off only time, date, battery and music remain.
     */
    static QList<IslandWidgetID> orderedCompactWidgets(const IslandCompactInput &input,
                                                       bool stripMusic);
};

} // namespace norv
