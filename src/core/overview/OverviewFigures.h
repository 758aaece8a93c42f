#pragma once

#include "core/monitor/SystemMonitorModels.h"

#include <QList>
#include <QLocale>
#include <QString>

namespace norv {

/**
 * The texts and fractions of the overview's four metric cards and its uptime line, made from one
 * monitor dashboard. A value compared field by field; from() is pure and may run on any thread.
 */
struct OverviewFigures
{
    /** Total CPU use as "12.3%". */
    QString cpuValue;
    /** "<core count> <text of overview.cores>". */
    QString cpuSubtitle;
    /** The CPU history for the sparkline, oldest first. */
    QList<double> cpuHistory;

    /** Used memory as a size. */
    QString memoryValue;
    /** "<total as a size> · <pressure>". */
    QString memorySubtitle;
    /** Used / total, 0 when the total is 0. */
    double memoryFraction = 0;

    /** The used share of the disk as "42%", "0%" when the total is below 1 byte. */
    QString diskValue;
    /** The volume's name. */
    QString diskSubtitle;
    /** The same share as diskValue, 0..1. */
    double diskFraction = 0;

    /** "47°", or the text of temp.unavailable without a reading. */
    QString temperatureValue;
    /** The text of the reason key without a reading, else empty. */
    QString temperatureSubtitle;

    /** formatUptime() of the dashboard's uptime. */
    QString uptime;

    bool operator==(const OverviewFigures &) const = default;

    static OverviewFigures from(const MonitorDashboard &dashboard, const QLocale &locale);
};

} // namespace norv
