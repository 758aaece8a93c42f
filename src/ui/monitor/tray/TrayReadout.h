#pragma once

#include "core/monitor/SystemMonitorModels.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

namespace norv {

class AppConfiguration;

/**
 * The tray's live readout: which figures the four tray switches ask for, as text. Pure, so the
 * item, its icon and its tooltip all agree and tests read the texts without a tray.
 */
class TrayReadout
{
public:
    /** The four "menubar.*" switches of the configuration. */
    struct Switches
    {
        bool cpu = true;
        bool ram = false;
        bool disk = false;
        bool temperature = false;

        bool operator==(const Switches &) const = default;
        static Switches from(const AppConfiguration &config);
    };

    /** One figure of the readout: its prefix ("CPU", empty for the temperature) and value. */
    struct Figure
    {
        /** "CPU", "RAM", "SSD" or empty. */
        QString label;
        /** "13%", "51°". */
        QString value;
        /** The whole text as the tooltip shows it, prefix localized: "CPU 13%", "51°". */
        QString text;

        bool operator==(const Figure &) const = default;
    };

    /**
     * The figures in the order CPU, RAM, SSD, temperature for each switch that is on; the
     * temperature only when one is known. Percentages are whole numbers ("%.0f%%"); the
     * memory share is 0 when the total is 0, the disk share 0 when the total is below 1.
     */
    static QList<Figure> figures(const MonitorDashboard &dashboard, const Switches &switches,
                                 const QLocale &locale);

    /**
     * Whether the item shows Norv's symbol instead of figures: when every switch is off, and
     * also when the switches that are on have nothing to show (only the temperature switch on
     * while no temperature is known), so the tray never holds an empty item.
     */
    static bool showsSymbol(const QList<Figure> &figures) { return figures.isEmpty(); }

    /** The tooltip: "Norv" and, below it, the figures separated by two spaces. */
    static QString toolTip(const QList<Figure> &figures);

    /** used / total x 100, 0 when the total is 0. */
    static double memoryPercent(const MemorySnapshot &memory);
    /** used / total x 100, 0 when the total is below 1. */
    static double diskPercent(const DiskSnapshot &disk);
    /** A percentage with `decimals` digits and a percent sign, always with a decimal point. */
    static QString percentText(double value, int decimals);
    /** Degrees Celsius as a whole number with a degree sign: "51°". */
    static QString degreesText(double celsius);
};

} // namespace norv
