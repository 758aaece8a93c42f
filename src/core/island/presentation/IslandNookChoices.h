#pragma once

#include "core/island/data/calendar/IslandCalendarEvent.h"
#include "core/island/data/nook/IslandNookSection.h"
#include "core/monitor/SystemMonitorModels.h"
#include "core/settings/DynamicIslandSettingsSnapshot.h"

#include <QList>
#include <QLocale>
#include <QString>

#include <optional>

namespace norv {

/** One tile of the nook's monitor grid. */
struct IslandNookMetricTile
{
    enum class Sparkline { none, cpu, ram };

    /** Already localized ("CPU", "RAM" or the widget's title). */
    QString title;
    QString symbol;
    QString value;
    /** A card with a sparkline (cpu, ram) or a compact tile (none). */
    Sparkline sparkline = Sparkline::none;

    bool operator==(const IslandNookMetricTile &) const = default;
};

/** The nook's layout and text choices, pure so they are tested without drawing. */
namespace IslandNookChoices {

/** music, monitor, focus, calendar; music only with the media events on, monitor only with the
 *  system metrics on. Never tasks. */
QList<IslandNookSection> dockSections(const DynamicIslandSettingsSnapshot &settings);
/** The section whose panel the host shows: tasks shows the monitor panel. */
IslandNookSection panelSection(IslandNookSection selected);
/** The scroll area's height limit: max(bodyHeight − 8, 120). */
double panelMaxHeight(double bodyHeight);

/** 2 below a body width of 360, else 3. */
int monitorColumns(double bodyWidth);
/** The monitor tiles in order, each when its switch is on (battery only with a level). */
QList<IslandNookMetricTile> monitorTiles(const DynamicIslandSettingsSnapshot &settings,
                                         const MonitorDashboard &dashboard, const QLocale &locale);
/** "↓" + received + " ↑" + sent, each the per-second byte count truncated to an integer. */
QString networkSummary(const NetworkSnapshot &network, const QLocale &locale);

/** 48 below a body width of 360, else 64. */
double musicArtBase(double bodyWidth);
/** base × clamp(bodyWidth / 420, 0.7, 1). */
double musicArtSide(double bodyWidth);

/** "%d:%02d" of the remaining seconds when set, else "%d:00" of the minutes. */
QString focusTimeText(const std::optional<qint64> &remainingSeconds, qint64 durationMinutes);
/** 36 points, 28 below a body height of 210. */
double focusTimeFontSize(double bodyHeight);
/** The progress bar's total, max(minutes × 60, 60). */
qint64 focusProgressTotal(qint64 durationMinutes);
/** total − remaining (remaining defaulting to the total). */
qint64 focusProgressValue(const std::optional<qint64> &remainingSeconds, qint64 durationMinutes);
/** The minute dial's marks: 5, 10, … 60. */
QList<int> focusDialMarks();
/** The dial labels 5 and multiples of 10. */
bool focusDialMarkLabelled(int mark);

/** The stand-alone month name, upper-cased ("ДЕКАБРЬ", "DECEMBER"). */
QString monthTitle(int year, int month, const QLocale &locale);
/** w − 1 zeros (w = weekday of the 1st, 1 = Sunday), then 1 … the month's length; empty for a
 *  month that cannot be formed. */
QList<int> monthCells(int year, int month);
/** "island.nook.calendar.hint" (full access), ".denied" (restricted, denied, write only),
 *  ".needAccess" otherwise. */
QString calendarHintKey(CalendarAuthorization authorization);
/** The first 3 events. */
QList<IslandCalendarEvent> listedEvents(const QList<IslandCalendarEvent> &events);
/** The local start: an all-day event's medium date, another's short time. */
QString eventTime(const IslandCalendarEvent &event, const QLocale &locale);

} // namespace IslandNookChoices

} // namespace norv
