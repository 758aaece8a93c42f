/*
 * Maps each compact-island widget to its localization key and to its settings switch, and turns
 * the settings' widget order into the widgets to show. enabledIslandWidgets parses the stored
 * order names, falls back to the default order when none of them parse, and keeps only the widgets
 * that isSwitchedOn reports as on.
 */
#include "core/island/presentation/IslandWidgetID.h"

namespace norv {

namespace islandWidget {

QString localizationKey(IslandWidgetID widget)
{
    // The suffix is the name toString gives the widget.
    return QStringLiteral("island.widget.") + toString(widget);
}

bool isSwitchedOn(IslandWidgetID widget, const DynamicIslandSettingsSnapshot &settings)
{
    switch (widget) {
    case IslandWidgetID::time:
        return settings.widgetShowsTime;
    case IslandWidgetID::date:
        return settings.widgetShowsDate;
    case IslandWidgetID::cpu:
        return settings.widgetShowsCPU;
    case IslandWidgetID::ram:
        return settings.widgetShowsRAM;
    case IslandWidgetID::disk:
        return settings.widgetShowsDisk;
    case IslandWidgetID::battery:
        return settings.widgetShowsBattery;
    case IslandWidgetID::network:
        return settings.widgetShowsNetwork;
    case IslandWidgetID::temp:
        return settings.widgetShowsTemperature;
    case IslandWidgetID::music:
        return settings.widgetShowsMusic;
    }
    // Reached only for a value outside the enum, which counts as switched off.
    return false;
}

namespace {

// Unknown names are dropped and repetitions are kept, so ["cpu", "x", "cpu"] gives cpu, cpu.
QList<IslandWidgetID> known(const QStringList &names)
{
    QList<IslandWidgetID> widgets;
    for (const QString &name : names) {
        if (const auto widget = enumFromString<IslandWidgetID>(name))
            widgets.append(*widget);
    }
    return widgets;
}

} // namespace

QList<IslandWidgetID> enabledIslandWidgets(const DynamicIslandSettingsSnapshot &settings)
{
    QList<IslandWidgetID> ordered = known(settings.widgetOrder);
    // The fallback applies only when no name is recognized. If the recognized widgets are all
    // switched off, the result is empty.
    if (ordered.isEmpty())
        ordered = known(DynamicIslandSettingsSnapshot::defaultWidgetOrder());
    QList<IslandWidgetID> enabled;
    for (IslandWidgetID widget : ordered) {
        if (isSwitchedOn(widget, settings))
            enabled.append(widget);
    }
    return enabled;
}

} // namespace islandWidget

} // namespace norv
