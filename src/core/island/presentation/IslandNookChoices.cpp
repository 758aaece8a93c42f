/*
 * Holds the nook's layout and text choices: the dock sections shown, the panel shown for a
 * selection, sizes by body width or height, and the monitor tiles. It also covers the focus
 * timer's texts and progress, the month grid, and the calendar hint key and event texts. The
 * functions read only their arguments, except monthTitle(), which falls back to today's date.
 */
#include "core/island/presentation/IslandNookChoices.h"

#include "core/base/ByteCountFormat.h"
#include "core/common/L10n.h"
#include "core/island/presentation/IslandClock.h"
#include "core/island/presentation/IslandCompactWidgetText.h"

#include <QDate>

#include <algorithm>
#include <limits>

namespace norv::IslandNookChoices {

QList<IslandNookSection> dockSections(const DynamicIslandSettingsSnapshot &settings)
{
    QList<IslandNookSection> sections;
    // Sections keep the order of kIslandNookDockSections. Music and monitor drop out when their
    // events are off.
    for (IslandNookSection section : kIslandNookDockSections) {
        if (section == IslandNookSection::music && !settings.eventMediaEnabled)
            continue;
        if (section == IslandNookSection::monitor && !settings.eventSystemMetricsEnabled)
            continue;
        sections.append(section);
    }
    return sections;
}

IslandNookSection panelSection(IslandNookSection selected)
{
    // Selecting tasks shows the monitor panel; every other section shows its own panel.
    return selected == IslandNookSection::tasks ? IslandNookSection::monitor : selected;
}

double panelMaxHeight(double bodyHeight)
{
    // Leaves an 8-point margin but never goes below 120: a 100-point body gives 120, a 300-point
    // body gives 292.
    return std::max(bodyHeight - 8, 120.0);
}

int monitorColumns(double bodyWidth)
{
    // Bodies narrower than 360 points get two monitor columns, wider ones get three.
    return bodyWidth < 360 ? 2 : 3;
}

namespace {

qint64 truncatedRate(double bytesPerSecond)
{
    // NaN and negative rates read 0; huge ones saturate instead of overflowing the cast.
    if (!(bytesPerSecond > 0))
        return 0;
    if (bytesPerSecond >= double(std::numeric_limits<qint64>::max()))
        return std::numeric_limits<qint64>::max();
    return qint64(bytesPerSecond);
}

} // namespace

QString networkSummary(const NetworkSnapshot &network, const QLocale &locale)
{
    return QStringLiteral("↓") +
           ByteCountFormat::string(truncatedRate(network.bytesInPerSec), locale) +
           QStringLiteral(" ↑") +
           ByteCountFormat::string(truncatedRate(network.bytesOutPerSec), locale);
}

QList<IslandNookMetricTile> monitorTiles(const DynamicIslandSettingsSnapshot &settings,
                                         const MonitorDashboard &dashboard, const QLocale &locale)
{
    using Tile = IslandNookMetricTile;
    // Tiles use the compact widget's percent formatting, so pill and nook show the same figures.
    const auto percent = &IslandCompactWidgetText::percentText;
    QList<Tile> tiles;
    // Tiles follow a fixed order (CPU, RAM, battery, disk, network, temperature), each only when
    // its setting is on.
    if (settings.widgetShowsCPU)
        tiles.append({L10n::tr(QStringLiteral("monitor.abbr.cpu"), locale), QStringLiteral("cpu"),
                      percent(dashboard.cpu.totalUsage), Tile::Sparkline::cpu});
    if (settings.widgetShowsRAM)
        tiles.append(
            {L10n::tr(QStringLiteral("monitor.abbr.ram"), locale), QStringLiteral("memory"),
             percent(IslandCompactWidgetText::usedPercent(double(dashboard.memory.usedBytes),
                                                          double(dashboard.memory.totalBytes))),
             Tile::Sparkline::ram});
    // A battery tile needs a level and is omitted without one, whereas a missing temperature still
    // gets a tile with a dash.
    if (settings.widgetShowsBattery && dashboard.power.levelPercent)
        tiles.append({L10n::tr(QStringLiteral("island.widget.battery"), locale),
                      QStringLiteral("battery-full"), percent(*dashboard.power.levelPercent),
                      Tile::Sparkline::none});
    if (settings.widgetShowsDisk)
        tiles.append(
            {L10n::tr(QStringLiteral("island.widget.disk"), locale),
             QStringLiteral("drive-harddisk"),
             percent(dashboard.disk.totalBytes < 1
                         ? 0
                         : IslandCompactWidgetText::usedPercent(double(dashboard.disk.usedBytes),
                                                                double(dashboard.disk.totalBytes))),
             Tile::Sparkline::none});
    if (settings.widgetShowsNetwork)
        tiles.append({L10n::tr(QStringLiteral("island.widget.network"), locale),
                      QStringLiteral("network-wired"), networkSummary(dashboard.network, locale),
                      Tile::Sparkline::none});
    if (settings.widgetShowsTemperature) {
        const auto celsius = dashboard.temperature.cpuCelsius;
        tiles.append({L10n::tr(QStringLiteral("island.widget.temp"), locale),
                      QStringLiteral("sensors-temperature"),
                      celsius ? QString::asprintf("%.0f", *celsius) + QStringLiteral("°")
                              : QStringLiteral("—"),
                      Tile::Sparkline::none});
    }
    return tiles;
}

double musicArtBase(double bodyWidth)
{
    return bodyWidth < 360 ? 48 : 64;
}

double musicArtSide(double bodyWidth)
{
    // The base side scales by width / 420, clamped to 0.7…1. A 300-point body gives 48 × 0.714 ≈
    // 34.3, a 500-point body gives 64.
    return musicArtBase(bodyWidth) * std::clamp(bodyWidth / 420, 0.7, 1.0);
}

QString focusTimeText(const std::optional<qint64> &remainingSeconds, qint64 durationMinutes)
{
    if (remainingSeconds) {
        // A negative remainder reads 0:00. Minutes are not padded: 125 s gives "2:05" and 3725 s
        // gives "62:05".
        const qint64 remaining = std::max<qint64>(*remainingSeconds, 0);
        return QString::asprintf("%lld:%02lld", static_cast<long long>(remaining / 60),
                                 static_cast<long long>(remaining % 60));
    }
    // With no remainder the full duration shows: 25 minutes gives "25:00".
    return QString::asprintf("%lld:00", static_cast<long long>(durationMinutes));
}

double focusTimeFontSize(double bodyHeight)
{
    return bodyHeight < 210 ? 28 : 36;
}

qint64 focusProgressTotal(qint64 durationMinutes)
{
    // Saturates instead of overflowing the multiplication, then keeps at least 60: 0 minutes gives
    // 60, 25 minutes gives 1500.
    const qint64 seconds = durationMinutes > std::numeric_limits<qint64>::max() / 60
                               ? std::numeric_limits<qint64>::max()
                               : durationMinutes * 60;
    return std::max<qint64>(seconds, 60);
}

qint64 focusProgressValue(const std::optional<qint64> &remainingSeconds, qint64 durationMinutes)
{
    const qint64 total = focusProgressTotal(durationMinutes);
    // No remainder counts as nothing elapsed. For 25 minutes with 300 s left the value is 1200 of
    // 1500, and a remainder above the total clamps to 0.
    return std::clamp<qint64>(total - remainingSeconds.value_or(total), 0, total);
}

QList<int> focusDialMarks()
{
    QList<int> marks;
    // Twelve marks, from 5 to 60 in steps of 5.
    for (int minutes = 5; minutes <= 60; minutes += 5)
        marks.append(minutes);
    return marks;
}

bool focusDialMarkLabelled(int mark)
{
    // Labels 5 and every multiple of 10: 5, 10, 20, 30, 40, 50, 60.
    return mark == 5 || mark % 10 == 0;
}

QString monthTitle(int year, int month, const QLocale &locale)
{
    QDate date(year, month, 1);
    // An invalid year or month shows the current month's name instead.
    if (!date.isValid())
        date = QDate::currentDate();
    return locale.standaloneMonthName(date.month(), QLocale::LongFormat).toUpper();
}

QList<int> monthCells(int year, int month)
{
    const QDate first(year, month, 1);
    QList<int> cells;
    // An invalid month gives an empty grid.
    if (!first.isValid())
        return cells;
    // Qt numbers Monday 1 … Sunday 7; the grid starts on Sunday.
    const int weekday = first.dayOfWeek() % 7 + 1;
    for (int i = 1; i < weekday; ++i)
        cells.append(0);
    for (int day = 1; day <= first.daysInMonth(); ++day)
        cells.append(day);
    return cells;
}

QString calendarHintKey(CalendarAuthorization authorization)
{
    // Only full access gets the plain hint. Every refusal shares the denied text, and
    // notDetermined falls through to asking for access.
    switch (authorization) {
    case CalendarAuthorization::fullAccess:
        return QStringLiteral("island.nook.calendar.hint");
    case CalendarAuthorization::restricted:
    case CalendarAuthorization::denied:
    case CalendarAuthorization::writeOnly:
        return QStringLiteral("island.nook.calendar.denied");
    case CalendarAuthorization::notDetermined:
        break;
    }
    return QStringLiteral("island.nook.calendar.needAccess");
}

QList<IslandCalendarEvent> listedEvents(const QList<IslandCalendarEvent> &events)
{
    // The first three events, or all of them when there are fewer.
    return events.mid(0, 3);
}

QString eventTime(const IslandCalendarEvent &event, const QLocale &locale)
{
    const QDateTime start = event.start.toLocalTime();
    // All-day events show the medium date of the start's stored date. Timed events show the local
    // start time in the locale's short format.
    if (event.isAllDay)
        return IslandClock::mediumDate(event.start.date(), locale);
    return locale.toString(start.time(), QLocale::ShortFormat);
}

} // namespace norv::IslandNookChoices
