/*
 * Turns one compact widget into its label and value. of() first checks the widget's switch, then
 * reads the clock texts, the dashboard or the now-playing title for that widget, and returns none
 * when its data is absent. percentText() and usedPercent() are shared with the nook's monitor
 * tiles.
 */
#include "core/island/presentation/IslandCompactWidgetText.h"

#include "core/base/ByteCountFormat.h"
#include "core/common/L10n.h"

#include <limits>

namespace norv {

QString IslandCompactWidgetText::percentText(double percent)
{
    // Rounds to a whole percent: 42.6 gives "43%".
    return QString::asprintf("%.0f%%", percent);
}

double IslandCompactWidgetText::usedPercent(double used, double total)
{
    // 3 GB used of 8 GB gives 37.5. A zero or negative total gives 0 instead of a division by it.
    return total > 0 ? used / total * 100 : 0;
}

std::optional<IslandCompactWidgetText> IslandCompactWidgetText::of(IslandWidgetID widget,
                                                                   const IslandCompactInput &input,
                                                                   const QLocale &locale)
{
    // A widget switched off in the settings is dropped before any data is read.
    if (!islandWidget::isSwitchedOn(widget, input.settings))
        return std::nullopt;
    const MonitorDashboard &dash = input.dashboard;
    // The label stays empty for time, date and music, which set only the value.
    IslandCompactWidgetText text;
    text.widget = widget;
    switch (widget) {
    case IslandWidgetID::time:
        text.value = input.timeString;
        break;
    case IslandWidgetID::date:
        text.value = input.dateString;
        break;
    case IslandWidgetID::cpu:
        text.label = L10n::tr(QStringLiteral("monitor.abbr.cpu"), locale);
        text.value = percentText(dash.cpu.totalUsage);
        break;
    case IslandWidgetID::ram:
        text.label = L10n::tr(QStringLiteral("monitor.abbr.ram"), locale);
        text.value =
            percentText(usedPercent(double(dash.memory.usedBytes), double(dash.memory.totalBytes)));
        break;
    case IslandWidgetID::disk:
        text.label = L10n::tr(QStringLiteral("island.widget.disk.short"), locale);
        // A total below one byte counts as none.
        text.value =
            percentText(dash.disk.totalBytes < 1 ? 0
                                                 : usedPercent(double(dash.disk.usedBytes),
                                                               double(dash.disk.totalBytes)));
        break;
    case IslandWidgetID::battery:
        // Without a battery level the widget is hidden, not shown as 0%.
        if (!dash.power.levelPercent)
            return std::nullopt;
        text.label = L10n::tr(QStringLiteral("island.widget.battery.short"), locale);
        text.value = percentText(*dash.power.levelPercent);
        break;
    case IslandWidgetID::network:
        text.label = QStringLiteral("↓");
        text.value =
            dash.network.bytesInPerSec > 0
                ? ByteCountFormat::string(
                      // Saturated: a bogus huge rate must not overflow the cast.
                      dash.network.bytesInPerSec >= double(std::numeric_limits<qint64>::max())
                          ? std::numeric_limits<qint64>::max()
                          : qint64(dash.network.bytesInPerSec),
                      locale)
                : QStringLiteral("0");
        break;
    case IslandWidgetID::temp:
        if (!dash.temperature.cpuCelsius)
            return std::nullopt;
        text.label = L10n::tr(QStringLiteral("island.widget.temp.short"), locale);
        // 61.7 °C reads "62°".
        text.value = QString::asprintf("%.0f", *dash.temperature.cpuCelsius) + QStringLiteral("°");
        break;
    case IslandWidgetID::music:
        // An absent or empty title hides the widget. The playing state is filled in only for
        // music.
        if (!input.title || input.title->isEmpty())
            return std::nullopt;
        text.value = *input.title;
        text.playing = input.isPlaying;
        break;
    }
    return text;
}

} // namespace norv
